// The book full screen on its own 40 ms timer, as the saver runs it, for a few turns after one
// to warm up: how many frames a turn draws, which ticks reach the screen only after the next
// tick was due, and how much later than 100 ticks after the one before each turn begins.
#include "BenchCommandLine.h"
#include "BenchFolders.h"
#include "BenchReport.h"
#include "BookSchedule.h"

#include "platform/ProcessHeap.h"

#include <QApplication>

#include <algorithm>
#include <vector>

int main(int argc, char *argv[])
{
    // As the saver itself starts.
    ProcessHeap::returnLargeBlocks();
    QApplication application(argc, argv);
    const int iTimedTurns =
        BenchCommandLine::counts(application, "The book on its own timer: late ticks and turns.",
                                 {BenchCommandLine::timedTurns()})
            .at(0);

    using Kind = BenchFolders::Kind;
    BenchFolders folders;
    const std::vector<BenchFolders::Folder> vFolders =
        folders.make({Kind::Generated, Kind::GrainyJpeg, Kind::ManyFiles});
    if (vFolders.empty())
        return 1;
    BenchReport::Row drawn{"On its timer: frames drawn per turn", {}};
    BenchReport::Row late{"On its timer: ticks on screen after the next was due", {}};
    BenchReport::Row turnLate{"On its timer: turn begun later than 100 ticks after the last, max",
                              {}};
    for (const BenchFolders::Folder &folder : vFolders) {
        BenchReport::progress("on its timer: " + folder.sName);
        BookSchedule schedule;
        if (!schedule.measure(folder.sPath, iTimedTurns))
            return 1;
        drawn.second.push_back(BenchReport::figure(schedule.dDrawnPerTurn));
        late.second.push_back(QString("%1 of %2").arg(schedule.iLateTicks).arg(schedule.iTicks));
        turnLate.second.push_back(BenchReport::figure(schedule.dTurnLateMaxMs));
    }
    BenchReport::printHeading();
    BenchReport::printTable(vFolders, {drawn, late, turnLate});
    return 0;
}
