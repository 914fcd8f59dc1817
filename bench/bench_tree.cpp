// A photo library as a tree: 100,000 pictures in 2,000 folders, listed with sub-folders. How
// long the listing takes in the background and what it holds, how soon the first page's
// picture is ready and the saver shows its first frame against a flat folder of 20, and
// whether the book's ticks and turns keep their time while the tree is listed.
// Run under an X server: PAVONA_TEST_SCREEN=1920x1080x24 tests/with-xvfb.sh build/bench/bench_tree
#include "BenchTiming.h"
#include "PictureFixtures.h"
#include "ProcessMemory.h"
#include "SaverProcess.h"
#include "SaverStart.h"
#include "ScreenFrames.h"
#include "TimedBook.h"

#include "book/pictures/PictureFolder.h"
#include "book/pictures/PicturePrefetcher.h"
#include "settings/model/SettingsFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

namespace
{

constexpr int kYears = 40;
constexpr int kEventsPerYear = 50;
constexpr int kPicturesPerEvent = 50;
constexpr int kFlatPictures = 20;
// A file takes some 65,000 links at most.
constexpr int kLinksPerFile = 50000;
constexpr int kRuns = 5;
constexpr int kTurns = 3;
constexpr int kFrameIntervalMs = 40;

// Pictures as hard links to a few small JPEGs: a library of that many files in the room of a
// few.
class Linker
{
public:
    bool link(const QString &_sPath)
    {
        if (iLinks++ % kLinksPerFile == 0) {
            sTarget = QFile::encodeName(_sPath);
            return PictureFixtures::writeGradient(_sPath, QSize(64, 48), iLinks, "jpg");
        }
        return ::link(sTarget.constData(), QFile::encodeName(_sPath).constData()) == 0;
    }

private:
    QByteArray sTarget;
    int iLinks = 0;
};

// _iCount pictures IMG_0000.jpg and on in _sFolder.
bool linkPictures(Linker &_linker, const QString &_sFolder, const int &_iCount)
{
    if (!QDir().mkpath(_sFolder))
        return false;
    for (int i = 0; i < _iCount; ++i)
        if (!_linker.link(QString("%1/IMG_%2.jpg").arg(_sFolder).arg(i, 4, 10, QChar('0'))))
            return false;
    return true;
}

// A folder a year, and in each a folder an event.
bool makeTree(const QString &_sRoot)
{
    Linker linker;
    for (int iYear = 0; iYear < kYears; ++iYear)
        for (int iEvent = 0; iEvent < kEventsPerYear; ++iEvent)
            if (!linkPictures(linker,
                              QString("%1/%2/event-%3")
                                  .arg(_sRoot)
                                  .arg(1990 + iYear)
                                  .arg(iEvent, 2, 10, QChar('0')),
                              kPicturesPerEvent))
                return false;
    return true;
}

SaverSettings settingsFor(const QString &_sFolder, const bool &_bSubfolders)
{
    SaverSettings settings;
    settings.sFilePath = _sFolder;
    settings.bSubfolders = _bSubfolders;
    return settings;
}

// "Pavona.scr /s" from its start to its first frame, with page 0's picture, on _settings.
double saverStartMs(const SaverSettings &_settings)
{
    const auto makeSaver = [&_settings] {
        auto pSaver = std::make_unique<SaverProcess>();
        SettingsFile::write(pSaver->folder() + "/Pavona.ini", SaverSettings(), _settings);
        return pSaver;
    };
    return SaverStart::medianMs(makeSaver, {"/s"});
}

// From asking a new prefetcher for page 0 to its picture being there, in ms.
double firstPictureMs(const SaverSettings &_settings)
{
    PicturePrefetcher prefetcher;
    const PicturePrefetcher::Source source{_settings, QSize(500, 750)};
    QElapsedTimer clock;
    clock.start();
    prefetcher.request(source, {0, 1, 2});
    QImage picture;
    while (prefetcher.page(source, 0, picture) != PicturePrefetcher::Page::Picture) {
        if (clock.elapsed() > 60000)
            return -1;
        QThread::usleep(500);
    }
    return clock.nsecsElapsed() / 1e6;
}

struct Schedule {
    double dLongestBlockMs = -1;
    int iTurns = 0;
    int iTurnsLate = 0;
};

void waitMs(const int &_iMs)
{
    QEventLoop loop;
    QTimer::singleShot(_iMs, Qt::PreciseTimer, &loop, SLOT(quit()));
    loop.exec();
}

// The book full screen on its own timer from its start, as the saver runs it, for kTurns
// turns: the longest a tick began after it was due, and the turns begun more than a tick
// after 100 ticks from the one before.
Schedule schedule(const SaverSettings &_settings)
{
    Schedule result;
    TimedBook book(_settings.sFilePath);
    book.setSaverSettings(_settings);
    if (!ScreenFrames::show(book))
        return result;
    QElapsedTimer clock;
    clock.start();
    const qint64 iLimitMs = qint64(kTurns + 2) * QtBook::kFramesPerTurn * kFrameIntervalMs * 2;
    const auto turns = [&book] {
        return int(std::count_if(book.ticks().begin(), book.ticks().end(),
                                 [](const TimedBook::Tick &_tick) { return _tick.bTurn; }));
    };
    while (turns() < kTurns && clock.elapsed() < iLimitMs)
        waitMs(100);
    const std::vector<TimedBook::Tick> &vTicks = book.ticks();
    double dLastTurnMs = -1;
    result.dLongestBlockMs = 0;
    for (size_t i = 1; i < vTicks.size(); ++i) {
        result.dLongestBlockMs = std::max(
            result.dLongestBlockMs, vTicks[i].dStartMs - vTicks[i - 1].dStartMs - kFrameIntervalMs);
        if (!vTicks[i].bTurn)
            continue;
        ++result.iTurns;
        if (dLastTurnMs >= 0 &&
            vTicks[i].dStartMs - dLastTurnMs > (QtBook::kFramesPerTurn + 1) * kFrameIntervalMs)
            ++result.iTurnsLate;
        dLastTurnMs = vTicks[i].dStartMs;
    }
    return result;
}

QString figure(const double &_dValue, const int &_iDecimals = 0)
{
    return _dValue < 0 ? QString("–") : QString::number(_dValue, 'f', _iDecimals);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QTemporaryDir dir;
    const QString sTree = dir.filePath("library");
    const QString sFlat = dir.filePath("flat");
    Linker linker;
    if (!dir.isValid() || !makeTree(sTree) || !linkPictures(linker, sFlat, kFlatPictures)) {
        std::fprintf(stderr, "could not make the folders\n");
        return 1;
    }
    const PictureFolder::Scope scope{sTree, true, false};

    // Before anything else is listed, which would leave its memory with the allocator.
    const long iBeforeKiB = ProcessMemory::heapInUseKiB();
    long iHeldKiB = -1;
    const long iPeakKiB = ProcessMemory::peakGrowthKiB([&] {
        const PictureFolder folder(scope);
        iHeldKiB = ProcessMemory::heapInUseKiB() - iBeforeKiB;
    });

    std::vector<double> vListingMs;
    std::vector<double> vCheckMs;
    int iFiles = 0;
    PictureFolder::setTreeCheckMs(0);
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer clock;
        clock.start();
        const PictureFolder folder(scope);
        vListingMs.push_back(clock.nsecsElapsed() / 1e6);
        iFiles = folder.files().size();
        // Past the rest a listing takes, so that the look at the folders' times is made.
        QThread::msleep(qint64(10 * vListingMs.back()));
        clock.restart();
        if (folder.isWorthListing(scope))
            std::fprintf(stderr, "the tree changed while it was measured\n");
        vCheckMs.push_back(clock.nsecsElapsed() / 1e6);
    }
    PictureFolder::setTreeCheckMs(PictureFolder::kTreeCheckMs);
    std::vector<double> vTreeFirstMs;
    std::vector<double> vFlatFirstMs;
    for (int i = 0; i < kRuns; ++i) {
        vTreeFirstMs.push_back(firstPictureMs(settingsFor(sTree, true)));
        vFlatFirstMs.push_back(firstPictureMs(settingsFor(sFlat, false)));
    }
    const double dTreeStartMs = saverStartMs(settingsFor(sTree, true));
    const double dFlatStartMs = saverStartMs(settingsFor(sFlat, false));
    const Schedule tree = schedule(settingsFor(sTree, true));
    const Schedule flat = schedule(settingsFor(sFlat, false));

    std::printf("| Measure | Figure |\n| --- | --- |\n");
    std::printf("| Listing %d pictures in %d folders, background, ms (median of %d) | %s |\n",
                iFiles, kYears * (kEventsPerYear + 1) + 1, kRuns,
                qPrintable(figure(BenchTiming::median(vListingMs))));
    std::printf("| Look at the tree's folders for changes, ms | %s |\n",
                qPrintable(figure(BenchTiming::median(vCheckMs), 1)));
    std::printf(
        "| Memory with the tree listed: heap held / resident peak growth, MiB | %s / %s |\n",
        qPrintable(figure(iHeldKiB / 1024.0, 1)), qPrintable(figure(iPeakKiB / 1024.0, 1)));
    std::printf(
        "| Request to page 0's picture: tree / flat folder of %d, ms (median) | %s / %s |\n",
        kFlatPictures, qPrintable(figure(BenchTiming::median(vTreeFirstMs), 1)),
        qPrintable(figure(BenchTiming::median(vFlatFirstMs), 1)));
    std::printf("| Start of \"Pavona.scr /s\" to its first frame: tree / flat, ms (median of %d) "
                "| %s / %s |\n",
                SaverStart::kRuns, qPrintable(figure(dTreeStartMs)),
                qPrintable(figure(dFlatStartMs)));
    std::printf("| Longest GUI tick late from the start, tree / flat, ms | %s / %s |\n",
                qPrintable(figure(tree.dLongestBlockMs, 1)),
                qPrintable(figure(flat.dLongestBlockMs, 1)));
    std::printf("| Turns begun late from the start, tree / flat | %d of %d / %d of %d |\n",
                tree.iTurnsLate, tree.iTurns, flat.iTurnsLate, flat.iTurns);
    return 0;
}
