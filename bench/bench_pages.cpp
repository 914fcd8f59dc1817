// Page images made on demand by a book that has shown nothing yet, so that every picture is
// decoded there and then, against plain decodes of the same pictures at full size.
#include "BenchBook.h"
#include "BenchFolders.h"
#include "BenchReport.h"
#include "BenchTiming.h"

#include "platform/ProcessHeap.h"

#include <QApplication>
#include <QElapsedTimer>

#include <vector>

namespace
{

constexpr int kPictures = 4;
constexpr int kRounds = 2;

double pageImageMs(const BenchFolders::Folder &_folder)
{
    BenchBook book(_folder.sPath);
    book.pageImage(kPictures);
    std::vector<double> vMs;
    QElapsedTimer timer;
    for (int round = 0; round < kRounds; ++round)
        for (int page = 0; page < kPictures; ++page) {
            timer.start();
            book.pageImage(page);
            vMs.push_back(timer.nsecsElapsed() / 1e6);
        }
    return BenchTiming::median(vMs);
}

} // namespace

int main(int argc, char *argv[])
{
    // As the saver itself starts.
    ProcessHeap::returnLargeBlocks();
    QApplication application(argc, argv);
    using Kind = BenchFolders::Kind;
    BenchFolders folders;
    const std::vector<BenchFolders::Folder> vFolders =
        folders.make({Kind::Generated, Kind::GrainyJpeg, Kind::Png, Kind::SmoothJpeg});
    if (vFolders.empty())
        return 1;
    std::vector<QString> vPage;
    std::vector<QString> vPlain;
    for (const BenchFolders::Folder &folder : vFolders) {
        BenchReport::progress("page images: " + folder.sName);
        vPage.push_back(BenchReport::figure(pageImageMs(folder)));
        vPlain.push_back(BenchReport::figure(BenchFolders::plainDecodeMs(folder)));
    }
    BenchReport::printHeading();
    BenchReport::printTable(vFolders, {{"Page image on demand (median)", vPage},
                                       {"Plain full decode, `QImage::load` (median)", vPlain}});
    return 0;
}
