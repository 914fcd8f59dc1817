// "Pavona.scr /s" on a folder of 1,000,000 names (hard links to a few small JPEGs): from its
// start to its first frame, its memory 20 s later and at its peak, and from a key to its end.
#include "BenchFolders.h"
#include "BenchReport.h"
#include "BenchTiming.h"
#include "FolderSetting.h"
#include "ProcessMemory.h"
#include "SaverProcess.h"
#include "SaverStart.h"
#include "XHarness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThread>

#include <cstdio>

namespace
{

constexpr int kFiles = 1000000;
// How long the saver is given to end.
constexpr int kLimitMs = 20000;
constexpr uint32_t kKeysymA = 0x61;

struct Huge {
    double dFirstFrameMs = -1;
    long iResidentKiB = -1;
    long iPeakKiB = -1;
    double dExitMs = -1;
};

Huge measure(const QString &_sFolder)
{
    Huge huge;
    XHarness x;
    SaverProcess saver;
    FolderSetting::write(saver.folder() + "/Pavona.ini", _sFolder);
    const QRect area = SaverStart::probeArea(x.screenSize());
    const QImage before = x.grabScreen(area);
    saver.start({"/s"});
    huge.dFirstFrameMs = BenchTiming::msUntil([&] { return x.grabScreen(area) != before; }, 60000);
    QThread::msleep(20000);
    huge.iResidentKiB = ProcessMemory::statusKiB(saver.pid(), "VmRSS");
    huge.iPeakKiB = ProcessMemory::statusKiB(saver.pid(), "VmHWM");
    QElapsedTimer clock;
    clock.start();
    x.pressKey(kKeysymA);
    if (saver.waitForExit(kLimitMs))
        huge.dExitMs = clock.nsecsElapsed() / 1e6;
    return huge;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    BenchFolders folders;
    BenchReport::progress("making 1,000,000 names");
    const QString sFolder = folders.path("huge");
    if (!BenchFolders::makeLinked(sFolder, kFiles))
        return 1;
    BenchReport::progress("the saver on 1,000,000 names");
    const Huge huge = measure(sFolder);
    const auto ms = [](const double &_dMs) { return BenchReport::withinMs(_dMs, kLimitMs); };
    const QString sFolderName = "1,000,000 names";
    BenchReport::printFigureHead();
    BenchReport::printRow(sFolderName, {"start to first frame, ms", ms(huge.dFirstFrameMs)});
    BenchReport::printRow(sFolderName, {"resident after 20 s / peak, MiB",
                                        BenchReport::mebibytes(huge.iResidentKiB) + " / " +
                                            BenchReport::mebibytes(huge.iPeakKiB)});
    BenchReport::printRow(sFolderName, {"key to exit, ms", ms(huge.dExitMs)});
    return 0;
}
