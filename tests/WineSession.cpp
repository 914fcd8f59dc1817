/*
 * Boots a Wine prefix and drives it by starting Unix processes: wineboot on construction, the Wine
 * launcher for programs, wineserver on destruction. They share one environment built in the
 * constructor, whose WINEPREFIX ties them to the same server, so it must be complete before the
 * first start. The registry and %APPDATA% helpers go through run() and parse the text it returns,
 * while the path and share helpers work on the prefix's folders directly.
 */
#include "WineSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QtGlobal>

#include <csignal>

namespace
{

// Each boot may take this long, so with two tries and the pause between them a constructor can
// block for about eight minutes before it gives up.
constexpr int kPrefixTimeoutMs = 240000;
constexpr int kProgramTimeoutMs = 60000;
constexpr int kBootTries = 2;
constexpr int kBootRetryMs = 2000;

} // namespace

WineSession::WineSession(const QString &_sPrefix)
    : sPrefix(_sPrefix), environmentWine(QProcessEnvironment::systemEnvironment())
{
    environmentWine.insert("WINEPREFIX", sPrefix);
    environmentWine.insert("WINESERVER", PAVONA_WINESERVER);
    environmentWine.insert("WINEDEBUG", "-all");
    // Debian's Wine server makes the folder of its socket in TMPDIR and leaves it behind; in
    // the prefix, it goes with it.
    environmentWine.insert("TMPDIR", sPrefix + "/server-tmp");
    // Made before the first boot, since the server does not make the folder TMPDIR names; mkpath()
    // creates the prefix folder on the way.
    QDir().mkpath(sPrefix + "/server-tmp");
    // No .NET or HTML engine (there is nothing to install them from) and no debugger window
    // on a crash: a crashing program ends with a failure instead.
    environmentWine.insert("WINEDLLOVERRIDES", "mscoree,mshtml=;winedbg.exe=d");
    // On a machine busy with other prefixes a first boot now and then ends at once, without
    // a word; a second one, a moment later, makes the prefix.
    for (int iTry = 0; iTry < kBootTries; ++iTry) {
        if (iTry > 0) {
            qWarning("%s; trying again", qPrintable(sError));
            QThread::msleep(kBootRetryMs);
        }
        QProcess boot;
        boot.setProcessEnvironment(environmentWine);
        boot.setProcessChannelMode(QProcess::MergedChannels);
        boot.start(PAVONA_WINE, {"wineboot", "--init"});
        // Both checks are needed: after a timeout or a failed start exitCode() can still read 0.
        const bool bBooted = boot.waitForFinished(kPrefixTimeoutMs) && boot.exitCode() == 0;
        // A good boot clears the message of a failed try before it, because isReady() only looks
        // at whether sError is empty.
        sError = bBooted ? QString()
                         : QString("wineboot failed (exit code %1): %2")
                               .arg(boot.exitCode())
                               .arg(QString::fromLocal8Bit(boot.readAll()));
        if (bBooted)
            return;
    }
}

WineSession::~WineSession()
{
    // "-k" tells the prefix's server to end and "-w" waits until it has, so the prefix is no
    // longer in use when the destructor returns, unless a wait times out.
    QProcess server;
    server.setProcessEnvironment(environmentWine);
    server.start(PAVONA_WINESERVER, {"-k"});
    server.waitForFinished();
    server.start(PAVONA_WINESERVER, {"-w"});
    server.waitForFinished();
}

QString WineSession::serverProgram() const
{
    const QByteArray sPrefixEntry = "WINEPREFIX=" + QFile::encodeName(sPrefix);
    const QStringList listProcesses = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &sPid : listProcesses) {
        // The link shows the binary that really runs. It reads as empty for processes this user
        // may not inspect, which are then passed over.
        const QString sExe = QFileInfo("/proc/" + sPid + "/exe").symLinkTarget();
        if (!sExe.section('/', -1).startsWith("wineserver"))
            continue;
        QFile environment("/proc/" + sPid + "/environ");
        // Entries in environ are separated by NUL bytes. Comparing whole entries keeps a prefix
        // "/tmp/a" from matching a server of "/tmp/ab".
        if (environment.open(QIODevice::ReadOnly) &&
            environment.readAll().split('\0').contains(sPrefixEntry))
            return sExe;
    }
    return QString();
}

QByteArray WineSession::run(const QStringList &_listArguments) const
{
    QProcess program;
    program.setProcessEnvironment(environmentWine);
    program.start(PAVONA_WINE, _listArguments);
    // After a timeout the output so far is returned, and the caller is not told; a failed start
    // gives an empty array.
    program.waitForFinished(kProgramTimeoutMs);
    return program.readAllStandardOutput();
}

bool WineSession::endedWell(const QProcess::ExitStatus &_status, const int &_iCode)
{
    if (_status == QProcess::NormalExit && _iCode == 0)
        return true;
    // For a process ended by a signal, QProcess on Unix gives the signal's number as exit code, so
    // SIGKILL counts only together with CrashExit. An ordinary exit code 9 is still a failure.
    if (_status == QProcess::NormalExit || _iCode != SIGKILL) {
        qWarning("the program ended %s %d",
                 _status == QProcess::NormalExit ? "with exit code" : "by signal", _iCode);
        return false;
    }
    qInfo("Wine's server killed the program's Unix process after its end: its exit code is not "
          "known");
    return true;
}

QString WineSession::windowsPath(const QString &_sPath)
{
    // Wine's drive Z: is this machine's root folder.
    return "Z:" + QDir::toNativeSeparators(QDir(_sPath).absolutePath()).replace('/', '\\');
}

QString WineSession::unixPath(const QString &_sWindowsPath) const
{
    QString sPath = QString(_sWindowsPath).replace('\\', '/');
    if (!sPath.startsWith("C:/", Qt::CaseInsensitive))
        return QString();
    return sPrefix + "/drive_c/" + sPath.mid(3);
}

QString WineSession::appData() const
{
    return unixPath(QString::fromLocal8Bit(run({"cmd", "/c", "echo", "%APPDATA%"})).trimmed());
}

bool WineSession::share(const QString &_sServer, const QString &_sShare,
                        const QString &_sFolder) const
{
    const QString sServer = sPrefix + "/dosdevices/unc/" + _sServer;
    // QFile::link() does not replace an existing name, so a link from an earlier call goes first.
    // Only the link is removed, not the folder it names.
    QFile::remove(sServer + "/" + _sShare);
    return QDir().mkpath(sServer) && QFile::link(_sFolder, sServer + "/" + _sShare);
}

QString WineSession::registryValue(const QString &_sKey, const QString &_sName) const
{
    // A value's line: its name, its type and its data, four spaces apart.
    const QString sOutput = QString::fromLocal8Bit(run({"reg", "query", _sKey, "/v", _sName}));
    for (const QString &sLine : sOutput.split(QRegularExpression("[\r\n]+"))) {
        const QStringList listFields = sLine.trimmed().split("    ");
        // "Path    REG_SZ    C:\a" splits into three fields. Data that itself holds four spaces is
        // joined again, and a value without data gives "", which is not null and so differs from a
        // missing one.
        if (listFields.size() >= 2 && listFields[0] == _sName)
            return listFields.size() > 2 ? listFields.mid(2).join("    ") : "";
    }
    return QString();
}

bool WineSession::setRegistryValue(const QString &_sKey, const QString &_sName,
                                   const QString &_sValue) const
{
    run({"reg", "add", _sKey, "/v", _sName, "/d", _sValue, "/f"});
    // run() reports no exit code, so success is judged by reading the value back.
    return registryValue(_sKey, _sName) == _sValue;
}

bool WineSession::removeRegistryValue(const QString &_sKey, const QString &_sName) const
{
    // Removing a value that is not there also succeeds, as only its absence afterwards counts.
    run({"reg", "delete", _sKey, "/v", _sName, "/f"});
    return registryValue(_sKey, _sName).isNull();
}
