#include "DaemonOptions.h"

#include <QCommandLineParser>
#include <QRegularExpression>

namespace
{

const QString kRoot = "root";
const QString kWindowId = "window-id";
const QString kFolder = "folder";
const QString kWindowVariable = "XSCREENSAVER_WINDOW";

} // namespace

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
    if (!parser.parse(_listArguments)) {
        sError = parser.errorText();
        return false;
    }
    // A daemon's settings may pass an empty folder for "not chosen"; the settings file's stays.
    bHasFolder = !parser.value(kFolder).isEmpty();
    sFolder = parser.value(kFolder);
    // The preview's own window wins over the one the daemon would have drawn in.
    if (parser.isSet(kWindowId))
        takeWindow(parser.value(kWindowId), "--" + kWindowId);
    else if (parser.isSet(kRoot) && !_sEnvironmentWindow.isEmpty())
        takeWindow(_sEnvironmentWindow, kWindowVariable);
    return true;
}
