#pragma once

#include <QElapsedTimer>

#include <functional>
#include <vector>

// What every benchmark does with time: the share of samples at or below a figure, the pace of
// a saver's frames, and the CPU time that a process has used.
class BenchTiming
{
public:
    // The saver's repaint interval.
    static constexpr int kFrameMs = 40;

    // The sample at _dFraction of the sorted samples (0.5 the median); -1 when there are none.
    static double percentile(std::vector<double> _vSamples, const double &_dFraction);
    static double median(const std::vector<double> &_vSamples);
    // Lets the event loop run until _iMs on _clock, as an idle GUI thread between frames would.
    static void waitUntil(const QElapsedTimer &_clock, const qint64 &_iMs);
    // Waits up to _iLimitMs for _bDone, looking every 5 ms; the milliseconds it took, or -1.
    static double msUntil(const std::function<bool()> &_bDone, const int &_iLimitMs);
    // CPU seconds of this whole process so far, every thread's.
    static double processCpuSeconds();
    // User and system CPU seconds of process _iPid so far, threads included; -1 when unknown.
    static double processCpuSeconds(const qint64 &_iPid);
};
