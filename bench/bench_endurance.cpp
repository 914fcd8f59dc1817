// Memory over many turns as fast as they go: several runs with generated pages, each a book of
// its own, one after the other in this process, and one with smooth photos. Every frame goes
// through the book, but only the turn's frame of every tenth turn is painted on screen; the
// others are drawn into one pixel outside a paint.
#include "BenchBook.h"
#include "BenchCommandLine.h"
#include "BenchFolders.h"
#include "BenchReport.h"
#include "BenchTiming.h"
#include "ProcessMemory.h"
#include "ScreenFrames.h"

#include "platform/ProcessHeap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <vector>

namespace
{

constexpr int kPaintedTurnEvery = 10;
// Far longer than decoding the next turn's pictures takes.
constexpr unsigned long kSettleMs = 300;

struct Endurance {
    long iRssTurn100KiB = -1;
    long iRssTurnLastKiB = -1;
    // Growth from turn 100 to the last, one for each run.
    std::vector<long> vGrowthKiB;
    double dSeconds = -1;
};

// Resident memory while the book turns no page: the median of ten turns up to now, each
// sampled once any pictures for the next turn are ready.
long settledResidentKiB(std::vector<long> &_vSamples)
{
    QThread::msleep(kSettleMs);
    _vSamples.push_back(ProcessMemory::residentKiB());
    std::vector<double> vLast(_vSamples.end() - std::min<size_t>(10, _vSamples.size()),
                              _vSamples.end());
    return long(BenchTiming::median(vLast));
}

void reportTurn(const int &_iTurn)
{
    BenchReport::progress(
        QString("  turn %1: VmRSS %2 KiB (anonymous %5, files %6), heap in use %3 KiB, "
                "held %4 KiB")
            .arg(_iTurn)
            .arg(ProcessMemory::residentKiB())
            .arg(ProcessMemory::heapInUseKiB())
            .arg(ProcessMemory::heapHeldKiB())
            .arg(ProcessMemory::statusKiB("RssAnon"))
            .arg(ProcessMemory::statusKiB("RssFile")));
}

bool run(const BenchFolders::Folder &_folder, const int &_iTurns, Endurance &_endurance)
{
    BenchBook book(_folder.sPath);
    if (!ScreenFrames::show(book))
        return false;
    QElapsedTimer clock;
    clock.start();
    std::vector<long> vSamples;
    for (int turn = 1; turn <= _iTurns; ++turn) {
        if (turn % kPaintedTurnEvery == 0) {
            book.runFrames(BenchBook::framesUntilTurn() - 1);
            ScreenFrames::paint(book);
        } else
            book.runFrames(BenchBook::framesUntilTurn());
        QCoreApplication::processEvents();
        const bool bSample = (turn > 90 && turn <= 100) || turn > _iTurns - 10;
        if (bSample && turn <= 100)
            _endurance.iRssTurn100KiB = settledResidentKiB(vSamples);
        else if (bSample)
            _endurance.iRssTurnLastKiB = settledResidentKiB(vSamples);
        if (turn % 100 == 0)
            reportTurn(turn);
    }
    _endurance.dSeconds = clock.elapsed() / 1000.0;
    _endurance.vGrowthKiB.push_back(_endurance.iRssTurnLastKiB - _endurance.iRssTurn100KiB);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // As the saver itself starts.
    ProcessHeap::returnLargeBlocks();
    QApplication application(argc, argv);
    const std::vector<int> vCounts = BenchCommandLine::counts(
        application, "Memory of the book over many turns.",
        {{"turns", "Turns of each run (2000).", 2000, 100},
         {"memory-runs", "Runs with generated pages, each on a book of its own (3).", 3, 1}});
    const int iTurns = vCounts.at(0);
    const int iMemoryRuns = vCounts.at(1);

    using Kind = BenchFolders::Kind;
    BenchFolders folders;
    const std::vector<BenchFolders::Folder> vFolders =
        folders.make({Kind::Generated, Kind::SmoothJpeg});
    if (vFolders.empty())
        return 1;
    BenchReport::Row resident{QString("Resident memory after 100 / %1 turns").arg(iTurns), {}};
    BenchReport::Row growth{QString("Growth from turn 100 to %1, each run").arg(iTurns), {}};
    BenchReport::Row seconds{"Endurance run, seconds", {}};
    for (const BenchFolders::Folder &folder : vFolders) {
        Endurance endurance;
        const int iRuns = folder.sPath.isEmpty() ? iMemoryRuns : 1;
        for (int i = 0; i < iRuns; ++i) {
            BenchReport::progress(QString("endurance: %1, run %2").arg(folder.sName).arg(i + 1));
            if (!run(folder, iTurns, endurance))
                return 1;
        }
        resident.second.push_back(BenchReport::mebibytes(endurance.iRssTurn100KiB) + " / " +
                                  BenchReport::mebibytes(endurance.iRssTurnLastKiB));
        QStringList listGrowth;
        for (const long &iKiB : endurance.vGrowthKiB)
            listGrowth << BenchReport::mebibytes(iKiB);
        growth.second.push_back(listGrowth.join(" / "));
        seconds.second.push_back(BenchReport::figure(endurance.dSeconds));
    }
    BenchReport::printHeading();
    BenchReport::printTable(vFolders, {resident, growth, seconds});
    return 0;
}
