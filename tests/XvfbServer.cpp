/*
 * Runs Xvfb as a child process for the object's lifetime; the constructor blocks until the display
 * number arrives, and sDisplay stays empty if none does.
 */
#include "XvfbServer.h"

namespace
{
constexpr int kStartTimeout = 20000;
} // namespace

XvfbServer::XvfbServer(const QStringList &_listSizes, const QStringList &_listExtra)
{
    // The server picks a free display and writes its number to standard output.
    QStringList listArguments{"-displayfd", "1", "-nolisten", "tcp", "-dpi", "96"};
    listArguments << _listExtra;
    for (int i = 0; i < _listSizes.size(); ++i)
        listArguments << "-screen" << QString::number(i) << _listSizes.at(i);
    // Keeps the server's error messages out of the output the number is read from.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start("Xvfb", listArguments);
    // Waits for a whole line, as the number may arrive in pieces.
    while (!process.canReadLine() && process.waitForReadyRead(kStartTimeout)) {
    }
    const QByteArray sNumber = process.readLine().trimmed();
    if (!sNumber.isEmpty())
        sDisplay = ":" + sNumber;
}

XvfbServer::~XvfbServer()
{
    process.terminate();
    process.waitForFinished();
}

QByteArray XvfbServer::display(const int &_iScreen) const
{
    return _iScreen < 0 ? sDisplay : sDisplay + "." + QByteArray::number(_iScreen);
}
