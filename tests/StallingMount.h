#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A read-only view of a folder through FUSE (tests/stallfs.py) that can be told to stop
// answering or to answer slowly: what a network share or a failing disk does to a saver.
// Always unmounted when it goes, whatever the test did in between.
class StallingMount
{
public:
    // Mounts a view of _sSource; see isMounted() and error().
    explicit StallingMount(const QString &_sSource);
    // Lets every waiting request go, unmounts and ends the file system's server.
    ~StallingMount();
    StallingMount(const StallingMount &) = delete;
    StallingMount &operator=(const StallingMount &) = delete;

    bool isMounted() const { return bMounted; }
    // Why it could not mount, for a test that skips.
    QString error() const { return sError; }
    QString path() const { return dir.filePath("mount"); }
    // From now on every request waits while it is stalled, and until then is answered only
    // after _dDelaySeconds.
    void setStalled(const bool &_bStalled);
    void setDelay(const double &_dDelaySeconds);
    // Requests that this program makes (its executable's path) are answered at once whatever
    // the mount does. Wine's server opens and closes the files of every Wine process, as the
    // Windows kernel does, and serves them all from one thread: held there, one request would
    // stop every Windows program, which no stalled share does under Windows.
    void spare(const QString &_sProgram);
    // The requests answered or waiting so far, one "operation path" each, the path inside
    // the mount ("/" for its root).
    QStringList requests() const;
    // Forgets the requests so far.
    void clearRequests();

private:
    void writeSwitch(const QByteArray &_sState);
    bool waitForMount();
    void unmount();

    QTemporaryDir dir;
    QProcess server;
    QByteArray sState;
    QByteArrayList listSpared;
    bool bMounted = false;
    QString sError;
};
