/*
 * Runs a book on its own timer and judges its pace from the ticks it records. It waits for one
 * turn, drops the ticks so far, then gathers until one turn more than asked has come, since turns
 * are timed by the gaps between them. The results are stored only at the end, so a failed run
 * leaves them as they were.
 */
#include "BookSchedule.h"

#include "BenchTiming.h"
#include "ScreenFrames.h"
#include "TimedBook.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

bool BookSchedule::measure(const QString &_sFolder, const int &_iTurns)
{
    constexpr int kFrameMs = BenchTiming::kFrameMs;
    TimedBook book(_sFolder);
    if (!ScreenFrames::show(book))
        return false;
    const auto turnsSeen = [&book] {
        const std::vector<TimedBook::Tick> &vTicks = book.ticks();
        return std::count_if(vTicks.begin(), vTicks.end(),
                             [](const TimedBook::Tick &_tick) { return _tick.bTurn; });
    };
    QElapsedTimer clock;
    clock.start();
    // Twice the time the turns should take, with three to spare, for both loops together: 10 turns
    // give 13 * 100 * 40 * 2 = 104,000 ms.
    const qint64 iLimitMs = qint64(_iTurns + 3) * QtBook::kFramesPerTurn * kFrameMs * 2;
    while (turnsSeen() < 1 && clock.elapsed() < iLimitMs)
        BenchTiming::waitUntil(clock, clock.elapsed() + 100);
    book.clearTicks();
    while (turnsSeen() < _iTurns + 1 && clock.elapsed() < iLimitMs)
        BenchTiming::waitUntil(clock, clock.elapsed() + 100);
    const std::vector<TimedBook::Tick> vTicks = book.ticks();
    std::vector<double> vTurnStarts;
    int iLate = 0;
    int iDrawn = 0;
    for (size_t i = 1; i < vTicks.size(); ++i) {
        const TimedBook::Tick &tick = vTicks[i];
        const double dDueMs = vTicks[i - 1].dStartMs + kFrameMs;
        // After a tick that started at 1000 ms this one is due at 1040 and late past 1080. A
        // negative end counts as late too.
        iLate += tick.dEndMs < 0 || tick.dEndMs > dDueMs + kFrameMs;
        iDrawn += tick.bDrawn;
        if (tick.bTurn)
            vTurnStarts.push_back(tick.dStartMs);
    }
    if (vTurnStarts.size() < 2)
        return false;
    std::vector<double> vLateMs;
    for (size_t i = 1; i < vTurnStarts.size(); ++i)
        vLateMs.push_back(vTurnStarts[i] - vTurnStarts[i - 1] - QtBook::kFramesPerTurn * kFrameMs);
    iTicks = int(vTicks.size() - 1);
    iLateTicks = iLate;
    // The share of ticks that drew, scaled to a turn: 300 of 1,200 give 25.
    dDrawnPerTurn = double(iDrawn) / double(vTicks.size() - 1) * QtBook::kFramesPerTurn;
    // A turn that came a little early is not late.
    dTurnLateMaxMs = std::max(0.0, *std::max_element(vLateMs.begin(), vLateMs.end()));
    return true;
}
