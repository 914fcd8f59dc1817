/*
 * Picks order statistics from timing samples and waits on a clock while events keep running.
 */
#include "BenchTiming.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

double BenchTiming::percentile(std::vector<double> _vSamples, const double &_dFraction)
{
    if (_vSamples.empty())
        return -1;
    std::sort(_vSamples.begin(), _vSamples.end());
    // Adding 0.5 rounds to the nearest index: four samples at 0.5 give 0.5 * 3 + 0.5 = 2, the
    // upper of the two middle ones.
    const size_t iIndex = size_t(_dFraction * double(_vSamples.size() - 1) + 0.5);
    return _vSamples[std::min(iIndex, _vSamples.size() - 1)];
}

double BenchTiming::median(const std::vector<double> &_vSamples)
{
    return percentile(_vSamples, 0.5);
}

void BenchTiming::waitUntil(const QElapsedTimer &_clock, const qint64 &_iMs)
{
    const qint64 iLeft = _iMs - _clock.elapsed();
    if (iLeft <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(int(iLeft), Qt::PreciseTimer, &loop, SLOT(quit()));
    loop.exec();
}
