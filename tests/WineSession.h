#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Windows programs run by Wine in the test's Wine prefix, on the test's X display. The prefix
// is made on first use and kept, since making one takes most of a minute; the session's Wine
// processes end with the object.
class WineSession
{
public:
    WineSession();
    ~WineSession();
    WineSession(const WineSession &) = delete;
    WineSession &operator=(const WineSession &) = delete;

    // Whether the prefix is ready; otherwise what went wrong is in error().
    bool isReady() const { return sError.isEmpty(); }
    QString error() const { return sError; }
    QProcessEnvironment environment() const { return environmentWine; }
    // The command that runs a Windows program, the program's path to follow.
    QStringList runner() const { return {PAVONA_WINE}; }
    // Runs a Windows program to its end and answers its standard output.
    QByteArray run(const QStringList &_listArguments) const;
    // The path under which Windows programs see a file of this machine.
    static QString windowsPath(const QString &_sPath);

private:
    QProcessEnvironment environmentWine;
    QString sError;
};
