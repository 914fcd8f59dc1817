/*
 * Times a program's start by grabbing a small area of the screen again and again, each grab kept
 * with its time. Once the area has changed and a further second has passed, the last grab is taken
 * as the final picture, and the earliest grab equal to it gives the result.
 */
#include "SaverStart.h"

#include "BenchTiming.h"
#include "BookProbe.h"
#include "SaverProcess.h"
#include "XHarness.h"

#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <utility>
#include <vector>

namespace
{
// A pause between looks, so that looking does not take a core from the program.
constexpr unsigned long kLookMs = 5;
constexpr qint64 kGiveUpMs = 20000;
constexpr qint64 kStillMs = 1000;
} // namespace

double SaverStart::firstFrameMs(SaverProcess &_program, const QStringList &_listArguments,
                                XHarness &_x)
{
    const QRect area = probeArea(_x.screenSize());
    // Taken before the start, so that the program's first change can be told from what was there.
    const QImage before = _x.grabScreen(area);
    std::vector<std::pair<double, QImage>> vGrabs;
    QElapsedTimer clock;
    clock.start();
    _program.start(_listArguments);
    double dChangedMs = -1;
    while (clock.elapsed() < kGiveUpMs) {
        QThread::msleep(kLookMs);
        const QImage grab = _x.grabScreen(area);
        const double dMs = clock.nsecsElapsed() / 1e6;
        vGrabs.emplace_back(dMs, grab);
        if (dChangedMs < 0 && grab != before)
            dChangedMs = dMs;
        if (dChangedMs >= 0 && dMs > dChangedMs + kStillMs)
            break;
    }
    // If the area turns black at 300 ms and shows the page from 450 ms on, grabbing ends after
    // 1300 ms and the result is 450.
    const QImage &last = vGrabs.back().second;
    for (const auto &grab : vGrabs)
        if (grab.second == last)
            return grab.first;
    return -1;
}

double SaverStart::medianMs(const std::function<std::unique_ptr<SaverProcess>()> &_makeProgram,
                            const QStringList &_listArguments)
{
    XHarness x;
    std::vector<double> vMs;
    // The temporary program is destroyed at the end of this statement, before the next run starts.
    for (int run = 0; run < kRuns; ++run)
        vMs.push_back(firstFrameMs(*_makeProgram(), _listArguments, x));
    return BenchTiming::median(vMs);
}

QRect SaverStart::probeArea(const QSize &_screen)
{
    return QRect(BookProbe::pageSpot(_screen, true), QSize(16, 16));
}
