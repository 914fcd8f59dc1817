#include "DaemonOptions.h"

#include <QCommandLineParser>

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
    bool bOk = false;
    const bool bHex = _sText.startsWith("0x", Qt::CaseInsensitive);
    const quint32 iId = bHex ? _sText.mid(2).toUInt(&bOk, 16) : _sText.toUInt(&bOk, 10);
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
