// Pictures whose decoding is slow: a folder of five photos and one 8000 x 8000 HEIC (made
// once with heif-enc and kept in the temporary folder, for it takes minutes to encode on a
// busy machine). How soon the first photo shows and how much of the first 30 s the pages show
// photos; how long the saver lives after a key while that picture is decoded; and what a
// picture worker costs: its start, and a page decoded through it against one decoded in the
// process.
// Run under an X server: tests/with-xvfb.sh build/bench/bench_decoding [saver executable]
// With another build's Pavona.scr as the argument, the saver's figures are that build's.
#include "FolderPages.h"
#include "PictureFixtures.h"
#include "SaverProcess.h"
#include "XHarness.h"

#include "book/BookLeaf.h"
#include "book/pictures/PicturePrefetcher.h"
#include "settings/model/SettingsFile.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#if __has_include("book/pictures/PictureWorkerClient.h")
#include "book/pictures/PictureWorkerClient.h"
#include "platform/WorkerLimits.h"
#define PAVONA_BENCH_WORKER 1
#endif

namespace
{

constexpr int kPhotos = 5;
constexpr int kShareSeconds = 30;
constexpr int kSampleMs = 250;
constexpr int kRuns = 3;
constexpr int kWorkerRuns = 10;
constexpr uint32_t kKeysymA = 0x61;
const QString kSlowPicture = QDir::temp().filePath("pavona-bench-8000.heic");

double median(std::vector<double> _v)
{
    std::sort(_v.begin(), _v.end());
    return _v.empty() ? -1 : _v[_v.size() / 2];
}

// An 8000 x 8000 HEIC of one colour: a few kilobytes that take seconds to decode.
bool makeSlowPicture()
{
    if (QFile::exists(kSlowPicture))
        return true;
    QTemporaryDir dir;
    QImage flat(8000, 8000, QImage::Format_RGB888);
    flat.fill(QColor("#3050a0"));
    const QString sPng = dir.filePath("flat.png");
    if (!flat.save(sPng))
        return false;
    std::fprintf(stderr, "encoding %s with heif-enc, minutes on a busy machine\n",
                 qPrintable(kSlowPicture));
    return QProcess::execute("heif-enc", {"-q", "10", sPng, "-o", kSlowPicture}) == 0;
}

// Five photos and the slow picture as page 1, shown with every format.
QString makeFolder(const QString &_sParent)
{
    const QString sFolder = _sParent + "/pictures";
    QDir().mkpath(sFolder);
    QStringList listNames;
    for (int i = 0; i < kPhotos; ++i)
        listNames << QString("p%1.png").arg(i);
    FolderPages::makeEntries(sFolder, listNames);
    QFile::copy(kSlowPicture, sFolder + "/p0s.heic");
    return sFolder;
}

bool isPhoto(const QColor &_color)
{
    for (int i = 0; i < kPhotos; ++i)
        if (FolderPages::isNear(_color, FolderPages::paletteColor(i)))
            return true;
    return false;
}

SaverProcess *startSaver(const QString &_sExecutable, XHarness &_x)
{
    auto *pSaver = new SaverProcess(_sExecutable, {}, QProcessEnvironment::systemEnvironment());
    SaverSettings settings;
    settings.sFilePath = makeFolder(pSaver->folder());
    settings.bAllFormats = true;
    SettingsFile::write(pSaver->folder() + "/Pavona.ini", SaverSettings(), settings);
    pSaver->start({"/s"});
    QElapsedTimer timer;
    timer.start();
    while (!_x.topLevelOf(pSaver->pid()) && timer.elapsed() < 30000)
        QThread::msleep(20);
    return pSaver;
}

// Time to the first photo on either side, and the share of samples of the sides that show a
// page (not black) that show a photo, over the first 30 s.
void photoShare(const QString &_sExecutable, XHarness &_x, double &_dFirstMs, double &_dShare)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<SaverProcess> pSaver(startSaver(_sExecutable, _x));
    _dFirstMs = -1;
    int iPages = 0;
    int iPhotos = 0;
    while (timer.elapsed() < kShareSeconds * 1000) {
        const QImage screen = _x.grabScreen();
        for (const bool bRight : {true, false}) {
            const QColor color = screen.pixelColor(
                QPoint(screen.width() * (bRight ? 5 : 3) / 8, screen.height() * 3 / 8));
            if (color == Qt::black)
                continue;
            ++iPages;
            if (isPhoto(color)) {
                ++iPhotos;
                if (_dFirstMs < 0)
                    _dFirstMs = timer.elapsed();
            }
        }
        QThread::msleep(kSampleMs);
    }
    _dShare = iPages ? 100.0 * iPhotos / iPages : 0;
    _x.pressKey(kKeysymA);
    pSaver->waitForExit(60000);
}

// From the key to the process's end, the slow picture being decoded.
double endAfterKeyMs(const QString &_sExecutable, XHarness &_x)
{
    std::unique_ptr<SaverProcess> pSaver(startSaver(_sExecutable, _x));
    QThread::msleep(2000);
    QElapsedTimer timer;
    timer.start();
    _x.pressKey(kKeysymA);
    pSaver->waitForExit(60000);
    return timer.elapsed();
}

#ifdef PAVONA_BENCH_WORKER
// A worker's start, and a 500 x 750 page from a 3000 x 2000 JPEG through a worker against
// in this process.
void workerCost()
{
    QTemporaryDir dir;
    const QString sPhoto = dir.filePath("photo.jpg");
    PictureFixtures::writePhoto(sPhoto, QSize(3000, 2000), 1, "jpg");
    const PictureWorker::Request request{PictureFile(sPhoto), QSize(500, 750),
                                         SaverSettings::Fit::Stretch};
    const WorkerLimits limits(PictureWorker::kMemoryBound);
    std::vector<double> vStart, vFirst, vWorker, vHere;
    const auto notStopped = [] { return false; };
    for (int i = 0; i < kWorkerRuns; ++i) {
        PictureWorkerClient client(PAVONA_EXECUTABLE, limits);
        QImage picture;
        QElapsedTimer timer;
        timer.start();
        client.decode(request, picture, std::chrono::seconds(30), notStopped);
        vFirst.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        client.decode(request, picture, std::chrono::seconds(30), notStopped);
        vWorker.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        PictureWorker::answer(request, false);
        vHere.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double dStart = median(vFirst) - median(vWorker);
    std::printf("| Worker start (first page through a new worker, less a page) | %.0f ms |\n",
                dStart);
    std::printf("| 500 x 750 page from a 3000 x 2000 JPEG, in the process | %.1f ms |\n",
                median(vHere));
    std::printf("| The same through a running worker | %.1f ms (copy of %.1f MB) |\n",
                median(vWorker), 500 * 750 * 4 / 1e6);
}
#endif

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QString sExecutable = argc > 1 ? QString(argv[1]) : QString(PAVONA_EXECUTABLE);
    if (!makeSlowPicture()) {
        std::fprintf(stderr, "cannot make the slow picture (heif-enc missing?)\n");
        return 1;
    }
    XHarness x;
    std::vector<double> vFirst, vShare, vEnd;
    for (int i = 0; i < kRuns; ++i) {
        double dFirst = 0, dShare = 0;
        photoShare(sExecutable, x, dFirst, dShare);
        vFirst.push_back(dFirst);
        vShare.push_back(dShare);
        vEnd.push_back(endAfterKeyMs(sExecutable, x));
    }
    std::printf("Saver: %s, median of %d runs\n", qPrintable(sExecutable), kRuns);
    std::printf("| Slow-picture folder: first photo | %.0f ms |\n", median(vFirst));
    std::printf("| Slow-picture folder: photo pages in the first 30 s | %.0f %% |\n",
                median(vShare));
    std::printf("| Key to the process's end, slow picture decoding | %.0f ms |\n", median(vEnd));
#ifdef PAVONA_BENCH_WORKER
    workerCost();
#endif
    return 0;
}
