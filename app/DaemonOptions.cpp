#include "DaemonOptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace
{

const QString kRoot = "root";
const QString kWindowId = "window-id";
const QString kFolder = "folder";
const QString kWindowVariable = "XSCREENSAVER_WINDOW";

// QCommandLineParser names an unknown option without the dashes that the user typed, and in
// words of its own; say it as the program's other messages do.
QString parseError(const QCommandLineParser &_parser, const QStringList &_listArguments)
{
    const QStringList listUnknown = _parser.unknownOptionNames();
    if (!listUnknown.isEmpty()) {
        const QString &sUnknown = listUnknown.first();
        for (const QString &sArgument : _listArguments.mid(1)) {
            const QString sName = sArgument.section('=', 0, 0);
            if (sName.startsWith('-') &&
                QString(sName).remove(QRegularExpression("^-+")) == sUnknown)
                return QString("unknown option \"%1\"").arg(sName);
        }
        return QString("unknown option \"%1\"").arg(sUnknown);
    }
    const QRegularExpressionMatch missing =
        QRegularExpression("^Missing value after '(.+)'\\.$").match(_parser.errorText());
    if (missing.hasMatch())
        return QString("missing value after \"%1\"").arg(missing.captured(1));
    return _parser.errorText();
}

// What a setting's option takes, for the message that its value is not one of them.
QString allowedValues(const SaverSettings::Row &_row)
{
    if (_row.kind == SaverSettings::Row::Kind::Number)
        return QString("a whole number from %1 to %2").arg(_row.iMin).arg(_row.iMax);
    QStringList listValues = _row.choiceValues();
    const QString sLast = listValues.takeLast();
    return "\"" + listValues.join("\", \"") + "\" or \"" + sLast + "\"";
}

QCommandLineOption settingOption(const SaverSettings::Row &_row)
{
    if (_row.optionTakesValue())
        return QCommandLineOption(_row.sOption, _row.sLabel, _row.optionValueName());
    return QCommandLineOption(_row.sOption, _row.sLabel);
}

} // namespace

QString DaemonOptions::folderOf(const QString &_sText)
{
    // A typed "~/Pictures" reaches us as it was typed; the shell would have expanded it.
    QString sFolder = _sText;
    if (sFolder == "~" || sFolder.startsWith("~/"))
        sFolder = QDir::homePath() + sFolder.mid(1);
    // xscreensaver's "Browse..." chooses a file: its folder is the one meant.
    const QFileInfo info(sFolder);
    return info.isFile() ? info.absolutePath() : sFolder;
}

bool DaemonOptions::isDaemonCommandLine(const QStringList &_listArguments)
{
    if (_listArguments.size() < 2)
        return false;
    const QString sFirst = _listArguments.at(1);
    for (const QString &sName : {kRoot, kWindowId, kFolder}) {
        for (const QString &sPrefix : {QString("--"), QString("-")}) {
            const QString sOption = sPrefix + sName;
            if (sFirst == sOption || sFirst.startsWith(sOption + "="))
                return true;
        }
    }
    return false;
}

QString DaemonOptions::strayOptionError(const QStringList &_listArguments)
{
    if (_listArguments.size() < 2 || isDaemonCommandLine(_listArguments))
        return QString();
    const QString sFirst = _listArguments.at(1);
    const QString sName = QString(sFirst.section('=', 0, 0)).remove(QRegularExpression("^-+"));
    bool bSetting = false;
    for (const SaverSettings::Row &row : SaverSettings::rows())
        bSetting = bSetting || sName == row.sOption || sName == row.sOptionOff;
    if (!sFirst.startsWith("--") && !(sFirst.startsWith('-') && bSetting))
        return QString();
    // Named as the daemons' own reading names it: unknown, or lacking its value.
    DaemonOptions options;
    if (!options.parse(_listArguments, QString()))
        return options.error();
    return QString("\"%1\" needs \"--root\" or \"--window-id\" before it")
        .arg(sFirst.section('=', 0, 0));
}

quint32 DaemonOptions::windowId(const QString &_sText)
{
    // Digits alone: the number conversion by itself also takes a sign, blanks and a second
    // "0x", and so would read a mistyped id as another window's.
    static const QRegularExpression kHex("\\A0[xX]([0-9a-fA-F]+)\\z");
    static const QRegularExpression kDecimal("\\A[0-9]+\\z");
    const QRegularExpressionMatch hex = kHex.match(_sText);
    const bool bDecimal = !hex.hasMatch() && kDecimal.match(_sText).hasMatch();
    bool bOk = false;
    const quint32 iId = hex.hasMatch() ? hex.captured(1).toUInt(&bOk, 16)
                        : bDecimal     ? _sText.toUInt(&bOk, 10)
                                       : 0;
    return bOk ? iId : 0;
}

void DaemonOptions::takeWindow(const QString &_sText, const QString &_sSource)
{
    sWindowText = _sText;
    sWindowSource = _sSource;
    iWindow = windowId(_sText);
}

QString DaemonOptions::windowError() const
{
    return QString("no window \"%1\" (%2)").arg(sWindowText, sWindowSource);
}

bool DaemonOptions::parse(const QStringList &_listArguments, const QString &_sEnvironmentWindow)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions({{kRoot, "Draw into the daemon's window, or full screen."},
                       {kWindowId, "Draw a preview into this window.", "id"},
                       {kFolder, "The picture folder for this run.", "dir"}});
    for (const SaverSettings::Row &row : SaverSettings::rows()) {
        parser.addOption(settingOption(row));
        if (!row.sOptionOff.isEmpty())
            parser.addOption(QCommandLineOption(row.sOptionOff, row.sLabel));
    }
    if (!parser.parse(_listArguments)) {
        sError = parseError(parser, _listArguments);
        return false;
    }
    if (!takeSettings(parser))
        return false;
    // A daemon's settings may pass an empty folder for "not chosen"; the settings file's stays.
    bHasFolder = !parser.value(kFolder).isEmpty();
    sFolder = bHasFolder ? folderOf(parser.value(kFolder)) : QString();
    // The preview's own window wins over the one the daemon would have drawn in.
    if (parser.isSet(kWindowId))
        takeWindow(parser.value(kWindowId), "--" + kWindowId);
    else if (parser.isSet(kRoot) && !_sEnvironmentWindow.isEmpty())
        takeWindow(_sEnvironmentWindow, kWindowVariable);
    return true;
}

bool DaemonOptions::takeSettings(const QCommandLineParser &_parser)
{
    for (const SaverSettings::Row &row : SaverSettings::rows()) {
        // Of an option and its opposite, the one given last wins, as a daemon's panel may
        // write either.
        if (!row.sOptionOff.isEmpty() && _parser.isSet(row.sOptionOff) &&
            (!_parser.isSet(row.sOption) || _parser.optionNames().lastIndexOf(row.sOptionOff) >
                                                _parser.optionNames().lastIndexOf(row.sOption))) {
            vSettings.emplace_back(&row, 0);
            continue;
        }
        if (!_parser.isSet(row.sOption))
            continue;
        if (!row.optionTakesValue()) {
            vSettings.emplace_back(&row, row.iOptionChoice >= 0 ? row.iOptionChoice : 1);
            continue;
        }
        // A daemon passes what its own settings allow; a value typed wrong is said, not
        // guessed at.
        const QString sText = _parser.value(row.sOption);
        const std::optional<int> value = row.valueOf(sText);
        if (!value) {
            sError = QString("\"--%1\" takes %2, not \"%3\"")
                         .arg(row.sOption, allowedValues(row), sText);
            return false;
        }
        vSettings.emplace_back(&row, *value);
    }
    return true;
}

SaverSettings DaemonOptions::applied(const SaverSettings &_settings) const
{
    SaverSettings settings = _settings;
    if (bHasFolder)
        settings.sFilePath = sFolder;
    for (const auto &given : vSettings)
        given.first->set(settings, given.second);
    return settings;
}
