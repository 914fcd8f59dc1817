#include "StallingMount.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

namespace
{
constexpr int kMountWaitMs = 10000;
} // namespace

StallingMount::StallingMount(const QString &_sSource)
{
    QFile fuse("/dev/fuse");
    if (!fuse.open(QIODevice::ReadWrite)) {
        sError = "/dev/fuse cannot be opened: " + fuse.errorString();
        return;
    }
    fuse.close();
    if (!dir.isValid() || !QDir().mkpath(path())) {
        sError = "no folder for the mount point";
        return;
    }
    writeSwitch(QByteArray());
    // Debian's python3-fusepy is for the system's Python, whatever else is on PATH.
    server.setProgram("/usr/bin/python3");
    server.setArguments({PAVONA_STALLFS, QDir(_sSource).absolutePath(), path(),
                         dir.filePath("switch"), dir.filePath("requests")});
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start();
    if (!server.waitForStarted()) {
        sError = "/usr/bin/python3 does not start: " + server.errorString();
        return;
    }
    bMounted = waitForMount();
    if (!bMounted)
        sError = "the FUSE file system did not mount: " + QString::fromLocal8Bit(server.readAll());
}

StallingMount::~StallingMount()
{
    writeSwitch(QByteArray());
    if (server.state() == QProcess::NotRunning)
        return;
    unmount();
    if (!server.waitForFinished(5000)) {
        server.kill();
        server.waitForFinished();
    }
}

void StallingMount::setStalled(const bool &_bStalled)
{
    writeSwitch(_bStalled ? "hang" : QByteArray());
}

void StallingMount::setDelay(const double &_dDelaySeconds)
{
    writeSwitch(QByteArray::number(_dDelaySeconds));
}

QStringList StallingMount::requests() const
{
    QFile log(dir.filePath("requests"));
    if (!log.open(QIODevice::ReadOnly))
        return QStringList();
    return QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

void StallingMount::clearRequests()
{
    // The server appends: cutting the file keeps its handle writing at the new end.
    QFile::resize(dir.filePath("requests"), 0);
}

void StallingMount::spare(const QString &_sProgram)
{
    listSpared += QFile::encodeName(QFileInfo(_sProgram).canonicalFilePath());
    writeSwitch(sState);
}

void StallingMount::writeSwitch(const QByteArray &_sState)
{
    sState = _sState;
    const QByteArray sLines = (QByteArrayList{sState} + listSpared).join('\n');
    // Written whole under another name and renamed, so that the server never reads half.
    const QString sSwitch = dir.filePath("switch");
    QFile file(sSwitch + ".new");
    if (file.open(QIODevice::WriteOnly) && file.write(sLines) == sLines.size() && file.flush())
        std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(sSwitch).constData());
}

bool StallingMount::waitForMount()
{
    // The mount point turns into a FUSE mount in /proc/self/mounts; no look at the mount
    // itself, which might wait.
    const QByteArray sEntry = " " + QFile::encodeName(path()) + " fuse";
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kMountWaitMs && server.state() == QProcess::Running) {
        QFile mounts("/proc/self/mounts");
        if (mounts.open(QIODevice::ReadOnly) && mounts.readAll().contains(sEntry))
            return true;
        QThread::msleep(50);
    }
    return false;
}

void StallingMount::unmount()
{
    // Lazily, so that a process that still waits inside does not keep it.
    QProcess::execute("fusermount3", {"-u", "-z", path()});
}
