#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Windows programs run by Wine in a Wine prefix, on the test's X display. The test's prefix is
// made on first use and kept, since making one takes most of a minute; another folder gives a
// fresh prefix. The session's Wine processes end with the object.
class WineSession
{
public:
    explicit WineSession(const QString &_sPrefix = PAVONA_WINE_PREFIX);
    ~WineSession();
    WineSession(const WineSession &) = delete;
    WineSession &operator=(const WineSession &) = delete;

    // Whether the prefix is ready; otherwise what went wrong is in error().
    bool isReady() const { return sError.isEmpty(); }
    QString error() const { return sError; }
    QProcessEnvironment environment() const { return environmentWine; }
    // The command that runs a Windows program, the program's path to follow.
    QStringList runner() const { return {PAVONA_WINE}; }
    // The executable of the prefix's running Wine server (the script that PAVONA_WINESERVER
    // names starts another), empty while none runs.
    QString serverProgram() const;
    // Runs a Windows program to its end and answers its standard output.
    QByteArray run(const QStringList &_listArguments) const;
    // Whether a Windows program that has ended ended with exit code 0, as far as this machine
    // can tell. Wine's server kills (SIGKILL) a process whose Unix side is still there half a
    // second after its last Windows thread ended, which a busy machine can miss: the program
    // had ended by then, and the code it ended with never reaches Unix.
    static bool endedWell(const QProcess::ExitStatus &_status, const int &_iCode);
    // The path under which Windows programs see a file of this machine.
    static QString windowsPath(const QString &_sPath);
    // Where a path on the prefix's drive C: lies on this machine.
    QString unixPath(const QString &_sWindowsPath) const;
    // The Windows user's %APPDATA%, as a path on this machine.
    QString appData() const;
    // Makes \\_sServer\_sShare, a network share to Windows programs, name a folder of this
    // machine, as Wine looks such paths up.
    bool share(const QString &_sServer, const QString &_sShare, const QString &_sFolder) const;
    // A value of the registry, null when it is missing; reg.exe reads and writes it.
    QString registryValue(const QString &_sKey, const QString &_sName) const;
    bool setRegistryValue(const QString &_sKey, const QString &_sName,
                          const QString &_sValue) const;
    bool removeRegistryValue(const QString &_sKey, const QString &_sName) const;

private:
    QString sPrefix;
    QProcessEnvironment environmentWine;
    QString sError;
};
