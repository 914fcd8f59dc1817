// Memory of the image folder: what one picture costs to decode, and whether 200 page turns
// through a folder of large, damaged and oversized pictures keep the process flat.
// Run under an X server: tests/with-xvfb.sh build/bench/bench_folder
#include "PictureFixtures.h"
#include "ProcessMemory.h"

#include "book/pictures/PictureLoader.h"
#include "book/QtBook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace
{

// The turn loop samples memory at turn 20 and prints at every multiple of 20, so a count below 20
// would leave the turn 20 figure at 0.
constexpr int kTurns = 200;

// One expected outcome per picture. The names must match those written by makeFixtures, since
// measureDecoding builds its paths from this table.
struct Fixture {
    const char *pName;
    // Whether PictureLoader is expected to return a non-null image. A mismatch only adds a note to
    // the printed row; the exit code stays the same.
    bool bShown;
};

// Good photos, damaged files and oversized ones, in name order.
const Fixture kFixtures[] = {
    {"a-photo-24mp.jpg", true},
    {"b-damaged-empty.png", false},
    {"c-photo-24mp.png", true},
    {"d-oversized-60000.jpg", true},
    {"e-photo-12mp.jpg", true},
    {"f-damaged-cut.png", false},
    {"g-photo.gif", true},
    {"h-oversized-bomb.png", false},
    {"i-photo-progressive.jpg", true},
    {"j-oversized-60000.gif", false},
    {"k-damaged-text.jpg", false},
    {"l-oversized-16384.bmp", false},
    {"m-photo-cut-in-scan.jpg", true},
};

// Using &= on the bool does not short-circuit, so a failed write still lets the later ones run,
// and one failure makes the result false.
bool makeFixtures(const QString &_sFolder)
{
    const auto path = [&](const char *_pName) { return _sFolder + "/" + _pName; };
    // Scratch file for the two truncated pictures. It holds a PNG first and is overwritten with a
    // JPEG later, so each cut must follow its own write.
    const QString sKeep = _sFolder + "/source.keep";
    bool bOk = PictureFixtures::writeGradient(path("a-photo-24mp.jpg"), QSize(6000, 4000), 1);
    bOk &= PictureFixtures::writeBytes(path("b-damaged-empty.png"), QByteArray());
    bOk &= PictureFixtures::writeGradient(path("c-photo-24mp.png"), QSize(4000, 6000), 2);
    bOk &= PictureFixtures::writeOversizedHeader(path("d-oversized-60000.jpg"), "jpeg",
                                                 QSize(60000, 60000));
    bOk &= PictureFixtures::writeGradient(path("e-photo-12mp.jpg"), QSize(4000, 3000), 3);
    bOk &= PictureFixtures::writeGradient(sKeep, QSize(2000, 1500), 4, "png");
    bOk &= PictureFixtures::writeTruncated(sKeep, path("f-damaged-cut.png"), 5000);
    bOk &= PictureFixtures::writeSolid(path("g-photo.gif"), QSize(1200, 800), QColor(40, 120, 200));
    bOk &= PictureFixtures::writePngBomb(path("h-oversized-bomb.png"), QSize(16384, 16384));
    // Progressive JPEG keeps the whole picture's coefficients while it decodes.
    QImageWriter progressive(path("i-photo-progressive.jpg"), "jpeg");
    progressive.setProgressiveScanWrite(true);
    progressive.setQuality(90);
    bOk &= progressive.write(PictureFixtures::gradient(QSize(6000, 4000), 5));
    bOk &= PictureFixtures::writeOversizedHeader(path("j-oversized-60000.gif"), "gif",
                                                 QSize(60000, 60000));
    bOk &= PictureFixtures::writeBytes(path("k-damaged-text.jpg"), "no picture here\n");
    bOk &= PictureFixtures::writeOversizedHeader(path("l-oversized-16384.bmp"), "bmp",
                                                 QSize(16384, 16384));
    bOk &= PictureFixtures::writeGradient(sKeep, QSize(4000, 3000), 6, "jpg");
    // The size is read from disk after the JPEG has replaced the PNG, so the cut falls at half of
    // the JPEG's length.
    bOk &= PictureFixtures::writeTruncated(sKeep, path("m-photo-cut-in-scan.jpg"),
                                           QFile(sKeep).size() / 2);
    // Removed before anything is measured, because the book is later pointed at this same folder.
    QFile::remove(sKeep);
    return bOk;
}

// Peak growth and time of decoding each fixture, bounded and plainly.
void measureDecoding(const QString &_sFolder)
{
    std::printf("%-26s %14s %10s %16s %10s\n", "picture", "bounded KiB", "ms", "QImage::load KiB",
                "ms");
    const PictureLoader loader(QSize(500, 750));
    for (const Fixture &fixture : kFixtures) {
        const QString sFile = _sFolder + "/" + fixture.pName;
        QElapsedTimer timer;
        bool bShown = false;
        qint64 iBoundedMs = -1;
        // The timer starts inside the lambda, so work peakGrowthKiB does before calling it is left
        // out of the milliseconds.
        const long iBoundedKiB = ProcessMemory::peakGrowthKiB([&] {
            timer.start();
            bShown = !loader.load(sFile).isNull();
            iBoundedMs = timer.elapsed();
        });
        // The plain load is skipped for headers it would try to honour at full size.
        long iPlainKiB = -1;
        qint64 iPlainMs = -1;
        // Matches the d and j fixtures, whose rows then keep -1 in both plain columns. The h and l
        // pictures, 16384 pixels square, still get a plain load.
        if (!QByteArray(fixture.pName).contains("oversized-60000")) {
            iPlainKiB = ProcessMemory::peakGrowthKiB([&] {
                timer.restart();
                QImage plain;
                // Decodes at full size first and then shrinks to the loader's 500 x 750 box: 6000
                // x 4000 becomes 500 x 333, but at 4 bytes a pixel the full image alone takes
                // 93,750 KiB.
                if (plain.load(sFile))
                    plain = plain.scaled(500, 750, Qt::KeepAspectRatio, Qt::FastTransformation);
                iPlainMs = timer.elapsed();
            });
        }
        std::printf("%-26s %14ld %10lld %16ld %10lld %s\n", fixture.pName, iBoundedKiB,
                    static_cast<long long>(iBoundedMs), iPlainKiB, static_cast<long long>(iPlainMs),
                    bShown == fixture.bShown ? "" : "(unexpected result)");
    }
}

// 200 page turns as fast as frames can be rendered.
int measureTurns(const QString &_sFolder)
{
    QtBook book;
    book.setFilePath(_sFolder);
    book.resize(160, 120);
    // Connected before the window is shown, so frames drawn while it appears are counted too.
    QSignalSpy frames(&book, SIGNAL(drawEvent()));
    book.show();
    if (!QTest::qWaitForWindowExposed(&book))
        return 1;
    // With this timer stopped, the loop below sets the pace by grabbing frames back to back
    // instead of waiting for ticks.
    book.findChild<QTimer *>()->stop();
    long iRssTurn20 = 0;
    QElapsedTimer timer;
    timer.start();
    const long iPeakKiB = ProcessMemory::peakGrowthKiB([&] {
        for (int turn = 1; turn <= kTurns; ++turn) {
            // The target is cumulative: turn 3 ends once the count reaches 3 * kFramesPerTurn, and
            // frames drawn before the loop count towards turn 1. The loop ends only because
            // grabbing a frame emits drawEvent, which raises the count.
            while (frames.count() < turn * QtBook::kFramesPerTurn)
                book.grabFramebuffer();
            // Baseline for the final difference, taken after 20 turns so that start-up allocations
            // are not reported as growth.
            if (turn == 20)
                iRssTurn20 = ProcessMemory::residentKiB();
            if (turn % 20 == 0)
                std::printf("turn %3d: VmRSS %ld KiB\n", turn, ProcessMemory::residentKiB());
        }
    });
    const long iRssTurn200 = ProcessMemory::residentKiB();
    std::printf("%d turns (%d frames) in %.1f s; VmRSS turn 20: %ld KiB, turn 200: %ld KiB "
                "(%+ld KiB); peak over the run: %+ld KiB\n",
                kTurns, frames.count(), timer.elapsed() / 1000.0, iRssTurn20, iRssTurn200,
                iRssTurn200 - iRssTurn20, iPeakKiB);
    // Memory growth is printed but not judged; only a window that was never exposed gives a
    // non-zero result.
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid() || !makeFixtures(dir.path())) {
        std::fprintf(stderr, "could not make the pictures\n");
        return 1;
    }
    measureDecoding(dir.path());
    // Pushes the decoding table out before the long turn run, so it is not lost in the buffer if
    // that run crashes.
    std::fflush(stdout);
    return measureTurns(dir.path());
}
