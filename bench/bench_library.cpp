// Photo libraries that make listing hard: a share that answers every request 20 ms late
// (5,000 photos in 500 folders), 3 photos beside 100,000 empty folders, and 6 photos with a
// link to `/` among them. For each: the time from asking for page 0 to its photo, and the share
// of the pages shown in the first 30 s that were photos when their turn came, with the pages
// asked for as the book asks for them; the CPU time and the peak memory growth of those 30 s;
// and the requests that listing the share, and looking at it for changes, make per folder.
// With the saver's executable as the second argument, the folder is listed and the pictures
// decoded by its helper processes, as in the saver: the CPU time and memory are then this
// process's alone, without the helpers'.
// Run: build/bench/bench_library [seconds, 30 by default] [Pavona.scr]
#include "BenchTiming.h"
#include "PhotoLibrary.h"
#include "ProcessMemory.h"
#include "StallingMount.h"

#include "book/pictures/FolderLister.h"
#include "book/pictures/FolderWorker.h"
#include "book/pictures/PictureFolder.h"
#include "book/pictures/PicturePrefetcher.h"
#include "platform/WorkerLimits.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace
{

// The book turns a leaf every 4 s and looks at its folder on every tick of 40 ms.
constexpr qint64 kTurnMs = 4000;
constexpr qint64 kTickMs = 40;
constexpr double kShareDelaySeconds = 0.02;

struct Library {
    const char *pName;
    std::function<bool(const QString &)> make;
    bool bShare;
};

struct Pages {
    double dFirstPhotoMs = -1;
    int iPhotos = 0;
    int iShown = 0;
    double dCpuSeconds = 0;
    long iPeakKiB = 0;
};

// The pages of a book on _sFolder for _iSeconds: page 0 from the start, and at every turn the
// two pages it shows, with the next turn's three pages asked for after it. Page 0 counts as
// shown at the first turn, the last moment it is on the right alone.
Pages runBook(const QString &_sFolder, const int &_iSeconds, const QString &_sHelpers)
{
    Pages pages;
    SaverSettings settings;
    settings.sFilePath = _sFolder;
    settings.bSubfolders = true;
    const PicturePrefetcher::Source source{settings, QSize(500, 750)};
    const double dCpuBefore = BenchTiming::processCpuSeconds();
    pages.iPeakKiB = ProcessMemory::peakGrowthKiB([&] {
        PicturePrefetcher prefetcher(_sHelpers);
        QElapsedTimer clock;
        clock.start();
        prefetcher.request(source, {0, 1, 2});
        int iTurn = 1;
        QImage picture;
        while (clock.elapsed() < _iSeconds * 1000) {
            if (pages.dFirstPhotoMs < 0 &&
                prefetcher.page(source, 0, picture) == PicturePrefetcher::Page::Picture)
                pages.dFirstPhotoMs = clock.nsecsElapsed() / 1e6;
            if (clock.elapsed() >= iTurn * kTurnMs) {
                // Turn iTurn shows pages 2 iTurn - 1 and 2 iTurn; page 0 goes under.
                const std::vector<int> vShown = iTurn == 1
                                                    ? std::vector<int>{0, 1, 2}
                                                    : std::vector<int>{2 * iTurn - 1, 2 * iTurn};
                for (const int iPage : vShown) {
                    ++pages.iShown;
                    if (prefetcher.page(source, iPage, picture) == PicturePrefetcher::Page::Picture)
                        ++pages.iPhotos;
                }
                prefetcher.request(source, {2 * iTurn, 2 * iTurn + 1, 2 * iTurn + 2});
                ++iTurn;
            } else
                prefetcher.refresh();
            QThread::msleep(kTickMs);
        }
    });
    pages.dCpuSeconds = BenchTiming::processCpuSeconds() - dCpuBefore;
    return pages;
}

int countFolders(const QString &_sFolder)
{
    int iFolders = 1;
    QDirIterator found(_sFolder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (found.hasNext()) {
        found.next();
        ++iFolders;
    }
    return iFolders;
}

// Requests per folder that listing the share makes, and then looking at it for changes.
void shareRequests(const QString &_sParent)
{
    StallingMount mount(_sParent);
    if (!mount.isMounted()) {
        std::printf("no FUSE mount: %s\n", qPrintable(mount.error()));
        return;
    }
    PictureFolder::Scope scope;
    scope.sFilePath = mount.path() + "/" + PhotoLibrary::kPictures;
    scope.bSubfolders = true;
    const int iFolders = countFolders(_sParent + "/" + PhotoLibrary::kPictures);
    PictureFolder::setTreeCheckMs(0);
    mount.clearRequests();
    QElapsedTimer clock;
    clock.start();
    const PictureFolder folder(scope);
    const qint64 iListingMs = clock.elapsed();
    const int iListing = mount.requests().size();
    QThread::msleep(10 * iListingMs + 100);
    mount.clearRequests();
    folder.isWorthListing(scope);
    const int iCheck = mount.requests().size();
    PictureFolder::setTreeCheckMs(PictureFolder::kTreeCheckMs);
    std::printf("share, without delay: %d files in %d folders listed in %lld ms with %d "
                "requests, %.2f a folder; the check for changes: %d requests, %.2f a folder\n",
                int(folder.files().size()), iFolders, iListingMs, iListing,
                double(iListing) / iFolders, iCheck, double(iCheck) / iFolders);
}

// The median time, of five, from a listing begun to its first folder's names: made here, and
// through a new folder worker of _sHelpers (its start included).
void firstNames(const QString &_sFolder, const QString &_sHelpers)
{
    PictureFolder::Scope scope;
    scope.sFilePath = _sFolder;
    scope.bSubfolders = true;
    const WorkerLimits limits(FolderWorker::kMemoryBound);
    const auto median = [&](const QString &_sProgram) {
        std::vector<double> vecMs;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer clock;
            clock.start();
            FolderLister lister(scope, _sProgram, limits, [] { return false; });
            lister.listMore(0);
            vecMs.push_back(clock.nsecsElapsed() / 1e6);
        }
        std::sort(vecMs.begin(), vecMs.end());
        return vecMs[2];
    };
    std::printf("first folder's names: %.1f ms here, %.1f ms through a new folder worker\n",
                median(QString()), median(_sHelpers));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int iSeconds = argc > 1 ? QByteArray(argv[1]).toInt() : 30;
    const QString sHelpers = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const std::vector<Library> vecLibraries{
        {"share: 5,000 photos in 500 folders, 20 ms a request",
         [](const QString &_s) { return PhotoLibrary::makeShare(_s, 500, 10); }, true},
        {"3 photos beside 100,000 empty folders",
         [](const QString &_s) { return PhotoLibrary::makeBranch(_s, 3, 100000); }, false},
        {"6 photos and a link to /", &PhotoLibrary::makeLinkToRoot, false},
    };
    for (const Library &library : vecLibraries) {
        QTemporaryDir dir(PhotoLibrary::scratchTemplate());
        if (!dir.isValid() || !library.make(dir.path())) {
            std::printf("%s: could not be made\n", library.pName);
            continue;
        }
        if (library.bShare)
            shareRequests(dir.path());
        if (library.bShare && !sHelpers.isEmpty())
            firstNames(dir.path() + "/" + PhotoLibrary::kPictures, sHelpers);
        std::unique_ptr<StallingMount> pMount;
        QString sRoot = dir.path();
        if (library.bShare) {
            pMount = std::make_unique<StallingMount>(dir.path());
            if (!pMount->isMounted())
                continue;
            pMount->setDelay(kShareDelaySeconds);
            sRoot = pMount->path();
        }
        const Pages pages = runBook(sRoot + "/" + PhotoLibrary::kPictures, iSeconds, sHelpers);
        std::printf("%s: first photo %.0f ms; photos %d of %d pages in %d s; CPU %.1f s; "
                    "peak memory growth %.1f MiB\n",
                    library.pName, pages.dFirstPhotoMs, pages.iPhotos, pages.iShown, iSeconds,
                    pages.dCpuSeconds, pages.iPeakKiB / 1024.0);
        std::fflush(stdout);
    }
    return 0;
}
