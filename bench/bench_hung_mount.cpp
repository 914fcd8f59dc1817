// The full-screen saver on a FUSE mount of four JPEGs (tests/stallfs.py) that stops answering
// once a page shows, with a key given after a turn was due: from the key to the window gone
// and to the process's end, and from the mount's answer to the end when it did not end before.
#include "BenchFolders.h"
#include "BenchReport.h"
#include "BenchTiming.h"
#include "FolderSetting.h"
#include "SaverProcess.h"
#include "StallingMount.h"
#include "XHarness.h"

#include "book/QtBook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSize>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace
{

// How long the saver is given to show itself, to end and to drop its window.
constexpr int kLimitMs = 20000;
constexpr uint32_t kKeysymA = 0x61;

struct Hung {
    double dWindowGoneMs = -1;
    double dExitMs = -1;
    double dExitAfterAnswerMs = -1;
};

// False when there is no FUSE mount to measure on.
bool measure(const QString &_sSource, Hung &_hung)
{
    XHarness x;
    SaverProcess saver;
    StallingMount mount(_sSource);
    if (!mount.isMounted()) {
        BenchReport::progress("  no FUSE mount, skipped: " + mount.error());
        return false;
    }
    FolderSetting::write(saver.folder() + "/Pavona.ini", mount.path());
    saver.start({"/s"});
    const auto hasWindow = [&] { return x.topLevelOf(saver.pid()) != XCB_WINDOW_NONE; };
    if (BenchTiming::msUntil(hasWindow, kLimitMs) < 0)
        return true;
    QThread::msleep(2000);
    mount.setStalled(true);
    QThread::msleep(QtBook::kFramesPerTurn * BenchTiming::kFrameMs + 1000);
    QElapsedTimer clock;
    clock.start();
    x.pressKey(kKeysymA);
    _hung.dWindowGoneMs = BenchTiming::msUntil([&] { return !hasWindow(); }, kLimitMs);
    const double dLeftMs = kLimitMs - clock.elapsed();
    if (saver.waitForExit(int(std::max(1.0, dLeftMs))))
        _hung.dExitMs = clock.nsecsElapsed() / 1e6;
    mount.setStalled(false);
    clock.start();
    if (saver.waitForExit(30000) && _hung.dExitMs < 0)
        _hung.dExitAfterAnswerMs = clock.nsecsElapsed() / 1e6;
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    BenchFolders folders;
    BenchReport::progress("a FUSE mount that stops answering");
    const QString sSource = folders.path("hung");
    if (!BenchFolders::makePictures(sSource, QSize(640, 480), "jpg", false))
        return 1;
    Hung hung;
    if (!measure(sSource, hung))
        return 0;
    const auto ms = [](const double &_dMs) { return BenchReport::withinMs(_dMs, kLimitMs); };
    BenchReport::printFigureHead();
    BenchReport::printRow(
        "Stalled FUSE mount",
        {"key to window gone / to exit, ms", ms(hung.dWindowGoneMs) + " / " + ms(hung.dExitMs)});
    BenchReport::printRow("Stalled FUSE mount", {"mount answering again to exit, ms",
                                                 BenchReport::figure(hung.dExitAfterAnswerMs, 0)});
    return 0;
}
