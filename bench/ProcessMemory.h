#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

// Memory figures of a process, read from /proc.
class ProcessMemory
{
public:
    // A field of process _iPid's /proc status in KiB, for example "VmRSS" or "VmHWM"; -1 when
    // unknown.
    static long statusKiB(const qint64 &_iPid, const QByteArray &_sField);
    // The same of this process.
    static long statusKiB(const QByteArray &_sField);
    static long residentKiB() { return statusKiB("VmRSS"); }
    // What the C library's allocator hands out and what it holds from the system for that,
    // over all its arenas; -1 where the library does not tell. Growth of the first is a
    // leak, growth of the second alone is memory kept back by the allocator.
    static long heapInUseKiB();
    static long heapHeldKiB();
    // How far the resident size peaks above where it was while _work runs, in KiB: the one
    // way the benchmarks measure a peak.
    static long peakGrowthKiB(const std::function<void()> &_work);

private:
    static long fieldKiB(const QString &_sStatusFile, const QByteArray &_sField);
    // Lets VmHWM start again from the current resident size.
    static void resetPeak();
    static long heapKiB(const bool &_bHeld);
};
