#include "WineSession.h"

#include <QDir>
#include <QProcess>

namespace
{

constexpr int kPrefixTimeoutMs = 240000;
constexpr int kProgramTimeoutMs = 60000;

} // namespace

WineSession::WineSession() : environmentWine(QProcessEnvironment::systemEnvironment())
{
    environmentWine.insert("WINEPREFIX", PAVONA_WINE_PREFIX);
    environmentWine.insert("WINESERVER", PAVONA_WINESERVER);
    environmentWine.insert("WINEDEBUG", "-all");
    // No .NET or HTML engine (there is nothing to install them from) and no debugger window
    // on a crash: a crashing program ends with a failure instead.
    environmentWine.insert("WINEDLLOVERRIDES", "mscoree,mshtml=;winedbg.exe=d");
    QProcess boot;
    boot.setProcessEnvironment(environmentWine);
    boot.setProcessChannelMode(QProcess::MergedChannels);
    boot.start(PAVONA_WINE, {"wineboot", "--init"});
    if (!boot.waitForFinished(kPrefixTimeoutMs) || boot.exitCode() != 0)
        sError = "wineboot failed: " + QString::fromLocal8Bit(boot.readAll());
}

WineSession::~WineSession()
{
    QProcess server;
    server.setProcessEnvironment(environmentWine);
    server.start(PAVONA_WINESERVER, {"-k"});
    server.waitForFinished();
    server.start(PAVONA_WINESERVER, {"-w"});
    server.waitForFinished();
}

QByteArray WineSession::run(const QStringList &_listArguments) const
{
    QProcess program;
    program.setProcessEnvironment(environmentWine);
    program.start(PAVONA_WINE, _listArguments);
    program.waitForFinished(kProgramTimeoutMs);
    return program.readAllStandardOutput();
}

QString WineSession::windowsPath(const QString &_sPath)
{
    // Wine's drive Z: is this machine's root folder.
    return "Z:" + QDir::toNativeSeparators(QDir(_sPath).absolutePath()).replace('/', '\\');
}
