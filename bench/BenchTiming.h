#pragma once

#include <QElapsedTimer>

#include <vector>

// What every benchmark does with time: the share of samples at or below a figure, and the
// pace of a saver's frames.
class BenchTiming
{
public:
    // The sample at _dFraction of the sorted samples (0.5 the median); -1 when there are none.
    static double percentile(std::vector<double> _vSamples, const double &_dFraction);
    static double median(const std::vector<double> &_vSamples);
    // Lets the event loop run until _iMs on _clock, as an idle GUI thread between frames would.
    static void waitUntil(const QElapsedTimer &_clock, const qint64 &_iMs);
};
