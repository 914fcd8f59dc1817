// A folder of 200,000 names (hard links to a few small JPEGs) that gains one a second: what one
// listing of it holds a name and at its peak, and the book on its own timer on it, its late
// ticks and turns, its CPU and its memory.
#include "BenchCommandLine.h"
#include "BenchFolders.h"
#include "BenchReport.h"
#include "BenchTiming.h"
#include "BookSchedule.h"
#include "ProcessMemory.h"

#include "book/QtBook.h"
#include "platform/ProcessHeap.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace
{

// The progress texts, the table's row name and the command-line description spell this number out,
// so they change with it.
constexpr int kFiles = 200000;

// Results of both measurements: measureListing fills the first three figures, measureOnTimer the
// rest. A figure not measured yet stays at -1.
struct Changing {
    // One listing of the names: what it holds and at its peak, per name, and its time.
    double dListingHeldBytes = -1;
    double dListingPeakBytes = -1;
    double dListingMs = -1;
    BookSchedule schedule;
    double dCpu = -1;
    // Resident memory after the run less that before it, so it can be negative when the process
    // ends up holding less.
    long iGrowthKiB = -1;
    long iPeakKiB = -1;
};

// Runs before any name is added, so the count it divides by is that of the folder as made. The
// list is declared outside the measured lambda to be still alive when the held memory is read;
// inside, it would be freed by then and only the peak would count it.
void measureListing(const QString &_sFolder, Changing &_changing)
{
    const long iBeforeKiB = ProcessMemory::residentKiB();
    QStringList names;
    QElapsedTimer clock;
    const long iPeakKiB = ProcessMemory::peakGrowthKiB([&] {
        clock.start();
        names = QtBook::imageFiles(_sFolder);
        _changing.dListingMs = clock.nsecsElapsed() / 1e6;
    });
    // At least 1, so that an empty listing divides by one rather than by zero. With 200,000 names,
    // a growth of 20,000 KiB gives 20,000 * 1024 / 200,000 = 102.4 bytes a name.
    const double dNames = std::max(1, names.size());
    _changing.dListingHeldBytes = (ProcessMemory::residentKiB() - iBeforeKiB) * 1024.0 / dNames;
    _changing.dListingPeakBytes = iPeakKiB * 1024.0 / dNames;
}

// The links are added from a timer on this thread, so they come only while events are processed
// during the measured run, and their cost is part of the process's CPU figure.
void measureOnTimer(const QString &_sFolder, const int &_iTurns, Changing &_changing)
{
    int iAdded = 0;
    QTimer adder;
    QObject::connect(&adder, &QTimer::timeout, [&] {
        // The counter gives each link a name of its own; a hard link adds a directory entry
        // without copying the picture's data.
        const QString sName = QString("%1/added-%2.jpg").arg(_sFolder).arg(iAdded++);
        ::link(QFile::encodeName(_sFolder + "/photo-0000000.jpg").constData(),
               QFile::encodeName(sName).constData());
    });
    adder.start(1000);
    const long iBeforeKiB = ProcessMemory::residentKiB();
    const double dCpuStart = BenchTiming::processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    _changing.iPeakKiB =
        ProcessMemory::peakGrowthKiB([&] { _changing.schedule.measure(_sFolder, _iTurns); });
    // CPU seconds over wall seconds, that is cores: 1.2 s of CPU in a run of 40 s gives 0.03.
    _changing.dCpu = (BenchTiming::processCpuSeconds() - dCpuStart) / (clock.elapsed() / 1000.0);
    _changing.iGrowthKiB = ProcessMemory::residentKiB() - iBeforeKiB;
}

void printTable(const Changing &_changing)
{
    const QString sFolder = "200,000 names, one added a second";
    BenchReport::printFigureHead();
    BenchReport::printRow(sFolder,
                          {"one listing: ms, bytes a name held / at its peak",
                           BenchReport::figure(_changing.dListingMs, 0) + ", " +
                               BenchReport::figure(_changing.dListingHeldBytes, 0) + " / " +
                               BenchReport::figure(_changing.dListingPeakBytes, 0)});
    BenchReport::printRow(sFolder, {"turn begun later than 100 ticks after the last, max ms",
                                    BenchReport::figure(_changing.schedule.dTurnLateMaxMs)});
    BenchReport::printRow(
        sFolder,
        {"ticks on screen after the next was due",
         QString("%1 of %2").arg(_changing.schedule.iLateTicks).arg(_changing.schedule.iTicks)});
    BenchReport::printRow(sFolder, {"CPU, cores", BenchReport::figure(_changing.dCpu, 3)});
    BenchReport::printRow(sFolder, {"resident growth / peak over the start, MiB",
                                    BenchReport::mebibytes(_changing.iGrowthKiB) + " / " +
                                        BenchReport::mebibytes(_changing.iPeakKiB)});
}

} // namespace

int main(int argc, char *argv[])
{
    // As the saver itself starts.
    ProcessHeap::returnLargeBlocks();
    QApplication application(argc, argv);
    const int iTimedTurns =
        BenchCommandLine::counts(application, "The book on 200,000 names gaining one a second.",
                                 {BenchCommandLine::timedTurns()})
            .at(0);

    BenchFolders folders;
    BenchReport::progress("making 200,000 names");
    const QString sFolder = folders.path("changing");
    if (!BenchFolders::makeLinked(sFolder, kFiles))
        return 1;
    Changing changing;
    BenchReport::progress("a listing of 200,000 names");
    measureListing(sFolder, changing);
    BenchReport::progress("on its timer: 200,000 names gaining one a second");
    // Comes after the listing, for it changes the folder.
    measureOnTimer(sFolder, iTimedTurns, changing);
    printTable(changing);
    return 0;
}
