// What the ways of fitting a picture and the time per turn cost the running book, printed as a
// Markdown table. Run under an X server of 1920 x 1080:
//   PAVONA_TEST_SCREEN=1920x1080x24 tests/with-xvfb.sh build/bench/bench_fit
#include "BenchBook.h"
#include "BenchTiming.h"
#include "PictureFixtures.h"
#include "ScreenFrames.h"

#include "book/BookLeaf.h"
#include "book/QtBook.h"
#include "book/pictures/PicturePrefetcher.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kPictures = 4;
constexpr int kFrameIntervalMs = 40;
constexpr int kTimedTurns = 10;
constexpr int kFlipFrames = 10;
constexpr int kRestFrames = 10;
// Frames of each cycle between turns over which CPU is measured: from 0.8 s after a turn on,
// for 2.8 s, which a turn every 4 s leaves free as well.
constexpr int kCpuFrom = 20;
constexpr int kCpuFrames = 70;
constexpr int kCpuWindows = 3;

void progress(const QString &_sText)
{
    std::fprintf(stderr, "%s\n", qPrintable(_sText));
}

SaverSettings settingsFor(const QString &_sFolder, const SaverSettings::Fit &_fit,
                          const int &_iSeconds)
{
    SaverSettings settings;
    settings.sFilePath = _sFolder;
    settings.fit = _fit;
    settings.iSecondsPerTurn = _iSeconds;
    return settings;
}

struct TurnCost {
    double dTurnMedianMs = -1;
    double dTurnMaxMs = -1;
    // Over the median of the ten frames at rest before the turn, median over the turns: what
    // the turn adds, apart from how fast the machine draws at that moment.
    double dTurnOverRestMs = -1;
    // The same for the slowest of the ten frames that draw the flip.
    double dFlipOverRestMs = -1;
    double dDecodeMs = -1;
};

// The frames that prepare a turn and the slowest frame of each flip, at the saver's pace after
// one turn to warm up, and the decoding of one picture for the page as the book's thread does it.
TurnCost measureTurns(const QString &_sFolder, const SaverSettings::Fit &_fit)
{
    TurnCost cost;
    BenchBook book(QString{});
    book.setSaverSettings(settingsFor(_sFolder, _fit, SaverSettings::kDefaultSecondsPerTurn));
    if (!ScreenFrames::show(book))
        return cost;
    std::vector<double> vTurn;
    std::vector<double> vTurnOver;
    std::vector<double> vFlipOver;
    // Every frame drawn, in order.
    std::vector<double> vFrames;
    double dRestMs = 0;
    QElapsedTimer clock;
    clock.start();
    int iTurnsSeen = 0;
    // Frames drawn since the last turn was prepared.
    int iSinceTurn = kFlipFrames + 1;
    for (int i = 0; iTurnsSeen <= kTimedTurns || iSinceTurn < kFlipFrames; ++i) {
        BenchTiming::waitUntil(clock, qint64(i) * kFrameIntervalMs);
        const bool bTurn = BenchBook::isNextFrameTurn();
        const double dMs = ScreenFrames::paint(book);
        ++iSinceTurn;
        if (bTurn && iTurnsSeen++ > 0) {
            dRestMs = BenchTiming::median(
                std::vector<double>(vFrames.end() - kRestFrames, vFrames.end()));
            vTurn.push_back(dMs);
            vTurnOver.push_back(dMs - dRestMs);
            vFlipOver.push_back(-dRestMs);
            iSinceTurn = 0;
        } else if (iSinceTurn <= kFlipFrames && !vFlipOver.empty())
            vFlipOver.back() = std::max(vFlipOver.back(), dMs - dRestMs);
        vFrames.push_back(dMs);
    }
    cost.dTurnMedianMs = BenchTiming::median(vTurn);
    cost.dTurnMaxMs = *std::max_element(vTurn.begin(), vTurn.end());
    cost.dTurnOverRestMs = BenchTiming::median(vTurnOver);
    cost.dFlipOverRestMs = BenchTiming::median(vFlipOver);
    const PicturePrefetcher::Source source{book.saverSettings(), book.pageSize(),
                                           QSizeF(BookLeaf::kFaceWidth, BookLeaf::kFaceHeight)};
    std::vector<double> vDecode;
    for (const QString &sName : QDir(_sFolder).entryList(QDir::Files)) {
        QElapsedTimer timer;
        timer.start();
        PicturePrefetcher::decode(QDir(_sFolder).filePath(sName), source);
        vDecode.push_back(timer.nsecsElapsed() / 1e6);
    }
    cost.dDecodeMs = BenchTiming::median(vDecode);
    return cost;
}

// Cores used by the book on its own timer, full screen, over windows of frames between turns.
double measureCpu(const QString &_sFolder, const int &_iSeconds)
{
    QtBook book;
    book.setSaverSettings(settingsFor(_sFolder, SaverSettings::Fit::Stretch, _iSeconds));
    if (!ScreenFrames::show(book))
        return -1;
    const int iFramesPerTurn = 25 * _iSeconds;
    const auto waitForFrame = [&book, iFramesPerTurn](const int &_iInCycle) {
        while (book.framesCounted() % iFramesPerTurn != _iInCycle)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    // One turn to warm up.
    waitForFrame(0);
    std::vector<double> vCores;
    for (int i = 0; i < kCpuWindows; ++i) {
        waitForFrame(kCpuFrom);
        QElapsedTimer clock;
        clock.start();
        const double dStart = BenchTiming::processCpuSeconds();
        waitForFrame(kCpuFrom + kCpuFrames);
        vCores.push_back((BenchTiming::processCpuSeconds() - dStart) /
                         (clock.nsecsElapsed() / 1e9));
    }
    return BenchTiming::median(vCores);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QTemporaryDir dir;
    progress("making pictures");
    for (int i = 0; i < kPictures; ++i)
        if (!PictureFixtures::writePhoto(dir.filePath(QString("photo-%1.jpg").arg(i)),
                                         QSize(6000, 4000), i + 1)) {
            std::fprintf(stderr, "could not make the pictures\n");
            return 1;
        }
    std::printf("| Measure | Target | Before (stretch, 4 s) | This run |\n");
    std::printf("| --- | --- | --- | --- |\n");
    progress("turns: stretch");
    const TurnCost stretch = measureTurns(dir.path(), SaverSettings::Fit::Stretch);
    for (const auto &fit : {std::make_pair(SaverSettings::Fit::Whole, "whole"),
                            std::make_pair(SaverSettings::Fit::Fill, "fill")}) {
        progress(QString("turns: ") + fit.second);
        const TurnCost cost = measureTurns(dir.path(), fit.first);
        std::printf("| Turn frame, median / max ms, 24 MP JPEGs, Fit=%s | no slower than stretch "
                    "| %.1f / %.1f | %.1f / %.1f |\n",
                    fit.second, stretch.dTurnMedianMs, stretch.dTurnMaxMs, cost.dTurnMedianMs,
                    cost.dTurnMaxMs);
        std::printf("| Turn frame over the ten frames at rest before it, median ms, Fit=%s | no "
                    "slower than stretch | %.1f | %.1f |\n",
                    fit.second, stretch.dTurnOverRestMs, cost.dTurnOverRestMs);
        std::printf("| Slowest frame of the flip over those, median ms, Fit=%s | no slower than "
                    "stretch | %.1f | %.1f |\n",
                    fit.second, stretch.dFlipOverRestMs, cost.dFlipOverRestMs);
        std::printf("| Decoding one picture for the page (book's thread), ms, Fit=%s | - | %.1f | "
                    "%.1f |\n",
                    fit.second, stretch.dDecodeMs, cost.dDecodeMs);
    }
    for (const auto &folder : {std::make_pair(QString(), "generated pages"),
                               std::make_pair(dir.path(), "24 MP JPEGs")}) {
        progress(QString("CPU: ") + folder.second);
        const double dFour = measureCpu(folder.first, 4);
        const double dThirty = measureCpu(folder.first, 30);
        std::printf("| CPU between turns, cores, 30 s turns, %s | unchanged | %.3f | %.3f |\n",
                    folder.second, dFour, dThirty);
    }
    return 0;
}
