#include "ProcessMemory.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

long ProcessMemory::statusKiB(const qint64 &_iPid, const QByteArray &_sField)
{
    return fieldKiB(QString("/proc/%1/status").arg(_iPid), _sField);
}

long ProcessMemory::statusKiB(const QByteArray &_sField)
{
    return fieldKiB("/proc/self/status", _sField);
}

long ProcessMemory::fieldKiB(const QString &_sStatusFile, const QByteArray &_sField)
{
    // Lines such as "VmRSS:     123 kB".
    QFile status(_sStatusFile);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray sPrefix = _sField + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(sPrefix))
            return line.mid(sPrefix.size()).trimmed().split(' ').first().toLong();
    return -1;
}

void ProcessMemory::resetPeak()
{
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

long ProcessMemory::peakGrowthKiB(const std::function<void()> &_work)
{
    resetPeak();
    // Where the peak starts: the resident size of now, as the reset left it.
    const long iBaseKiB = statusKiB("VmHWM");
    _work();
    return statusKiB("VmHWM") - iBaseKiB;
}

long ProcessMemory::heapInUseKiB()
{
    return heapKiB(false);
}

long ProcessMemory::heapHeldKiB()
{
    return heapKiB(true);
}

long ProcessMemory::heapKiB(const bool &_bHeld)
{
#if defined(__GLIBC__)
    // Blocks mapped on their own count as both handed out and held.
    const struct mallinfo2 info = mallinfo2();
    return long(((_bHeld ? info.arena : info.uordblks) + info.hblkhd) / 1024);
#else
    Q_UNUSED(_bHeld);
    return -1;
#endif
}
