/*
 * Picks percentiles from samples, waits, and reads CPU time for the benchmarks. The two waits
 * differ in what the calling thread does meanwhile: waitUntil runs an event loop, so timers and
 * paints go on, while msUntil sleeps between checks and handles no events itself.
 */
#include "BenchTiming.h"

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QString>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <ctime>

#include <unistd.h>

double BenchTiming::percentile(std::vector<double> _vSamples, const double &_dFraction)
{
    if (_vSamples.empty())
        return -1;
    std::sort(_vSamples.begin(), _vSamples.end());
    // Rounds to the nearest sample: four samples at 0.5 give 0.5 * 3 + 0.5 = 2, the third in
    // order, so the median of an even count is the upper middle sample, not a mean.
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

double BenchTiming::msUntil(const std::function<bool()> &_bDone, const int &_iLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < _iLimitMs) {
        if (_bDone())
            return clock.nsecsElapsed() / 1e6;
        QThread::msleep(5);
    }
    return -1;
}

double BenchTiming::processCpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

double BenchTiming::processCpuSeconds(const qint64 &_iPid)
{
    QFile file(QString("/proc/%1/stat").arg(_iPid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray sStat = file.readAll();
    // The fields after the command name, which is in brackets and may hold spaces.
    const QList<QByteArray> listFields = sStat.mid(sStat.lastIndexOf(')') + 2).split(' ');
    // The list starts at the third field of the line, the state, so 11 and 12 are the user and
    // system ticks.
    const double dTicks = listFields.value(11).toDouble() + listFields.value(12).toDouble();
    return dTicks / double(sysconf(_SC_CLK_TCK));
}
