// Steady and turn frames at the saver's pace, a frame every 40 ms, every one painted; the turn
// is prepared inside a painted frame. Beside them what a frame of a widget that only clears
// costs, and what the turn adds over three plain decodes of a picture.
#include "BenchBook.h"
#include "BenchCommandLine.h"
#include "BenchFolders.h"
#include "BenchReport.h"
#include "BenchTiming.h"
#include "EmptyView.h"
#include "ScreenFrames.h"

#include "platform/ProcessHeap.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kFrameMs = BenchTiming::kFrameMs;
constexpr int kEmptyFrames = 250;

struct Turns {
    double dSteadyMedianMs = -1;
    double dSteadyP99Ms = -1;
    double dTurnMedianMs = -1;
    double dTurnMaxMs = -1;
    int iLateFrames = -1;
    int iTimedFrames = 0;
};

// Frames of a widget that only clears, at the repaint rate: what any frame costs here.
double emptyFrameMs()
{
    EmptyView view;
    if (!ScreenFrames::show(view))
        return -1;
    std::vector<double> vMs;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kEmptyFrames; ++i) {
        BenchTiming::waitUntil(clock, qint64(i) * kFrameMs);
        vMs.push_back(ScreenFrames::paint(view));
    }
    return BenchTiming::median(vMs);
}

// The turns among the frames timed apart from the rest. The first turn warms up decoders and
// driver and is not counted; the book has drawn its first frame, which also sets it up, while
// it was shown.
bool measureTurns(const BenchFolders::Folder &_folder, const int &_iTurns, Turns &_turns,
                  QString &_sRenderer)
{
    BenchBook book(_folder.sPath);
    if (!ScreenFrames::show(book))
        return false;
    _sRenderer = book.renderer();
    std::vector<double> vSteady;
    std::vector<double> vTurn;
    QElapsedTimer clock;
    clock.start();
    int iTurnsSeen = 0;
    for (int i = 0; iTurnsSeen <= _iTurns; ++i) {
        BenchTiming::waitUntil(clock, qint64(i) * kFrameMs);
        const bool bTurn = BenchBook::isNextFrameTurn();
        const double dMs = ScreenFrames::paint(book);
        if (bTurn && iTurnsSeen++ > 0)
            vTurn.push_back(dMs);
        else if (!bTurn)
            vSteady.push_back(dMs);
    }
    _turns.dSteadyMedianMs = BenchTiming::median(vSteady);
    _turns.dSteadyP99Ms = BenchTiming::percentile(vSteady, 0.99);
    _turns.dTurnMedianMs = BenchTiming::median(vTurn);
    _turns.dTurnMaxMs = vTurn.empty() ? -1 : *std::max_element(vTurn.begin(), vTurn.end());
    const auto isLate = [](const double &_dMs) { return _dMs > kFrameMs; };
    _turns.iLateFrames = int(std::count_if(vSteady.begin(), vSteady.end(), isLate) +
                             std::count_if(vTurn.begin(), vTurn.end(), isLate));
    _turns.iTimedFrames = int(vSteady.size() + vTurn.size());
    return true;
}

QString shareOfDecodes(const Turns &_turns, const double &_dPlainDecodeMs)
{
    if (_dPlainDecodeMs <= 0 || _turns.dTurnMedianMs < 0)
        return QString("–");
    const double dShare = (_turns.dTurnMedianMs - _turns.dSteadyMedianMs) / (3 * _dPlainDecodeMs);
    return QString::number(100 * dShare, 'f', 1) + " %";
}

} // namespace

int main(int argc, char *argv[])
{
    // As the saver itself starts.
    ProcessHeap::returnLargeBlocks();
    QApplication application(argc, argv);
    const int iTimedTurns =
        BenchCommandLine::counts(application, "Steady and turn frames at the saver's pace.",
                                 {BenchCommandLine::timedTurns()})
            .at(0);

    using Kind = BenchFolders::Kind;
    BenchFolders folders;
    const std::vector<BenchFolders::Folder> vFolders =
        folders.make({Kind::Generated, Kind::GrainyJpeg, Kind::Png, Kind::ManyFiles});
    if (vFolders.empty())
        return 1;
    BenchReport::progress("empty frames");
    const double dEmptyFrameMs = emptyFrameMs();
    QString sRenderer;
    BenchReport::Row steady{"Steady frame, median / 99th percentile", {}};
    BenchReport::Row turn{"Turn frame, median / max", {}};
    BenchReport::Row over{"Turn frame over a steady frame (median)", {}};
    BenchReport::Row share{"... as a share of three plain decodes", {}};
    BenchReport::Row late{"Frames over 40 ms among the timed ones", {}};
    for (const BenchFolders::Folder &folder : vFolders) {
        BenchReport::progress("timed turns: " + folder.sName);
        Turns turns;
        if (!measureTurns(folder, iTimedTurns, turns, sRenderer))
            return 1;
        const auto figure = [](const double &_dMs) { return BenchReport::figure(_dMs); };
        steady.second.push_back(figure(turns.dSteadyMedianMs) + " / " + figure(turns.dSteadyP99Ms));
        turn.second.push_back(figure(turns.dTurnMedianMs) + " / " + figure(turns.dTurnMaxMs));
        over.second.push_back(
            figure(turns.dTurnMedianMs < 0 ? -1 : turns.dTurnMedianMs - turns.dSteadyMedianMs));
        share.second.push_back(shareOfDecodes(turns, BenchFolders::plainDecodeMs(folder)));
        late.second.push_back(QString("%1 of %2").arg(turns.iLateFrames).arg(turns.iTimedFrames));
    }
    BenchReport::printHeading(sRenderer);
    std::printf("A full-screen QOpenGLWidget that only clears takes %s ms a frame (median of "
                "%d): Qt's composition and the swap, the floor under every frame.\n",
                qPrintable(BenchReport::figure(dEmptyFrameMs)), kEmptyFrames);
    BenchReport::printTable(vFolders, {steady, turn, over, share, late});
    return 0;
}
