// CPU of the book on its own timer, full screen and as a 1280 x 720 preview window: CPU time
// of the whole process (its decoding threads and the OpenGL driver's included, the X
// server's not) over 8 s, after 5 s that take in the first turn.
#include "BenchFolders.h"
#include "BenchReport.h"
#include "SaverCost.h"

#include "platform/ProcessHeap.h"

#include <QApplication>
#include <QSize>

#include <vector>

namespace
{
constexpr int kWarmUpMs = 5000;
constexpr int kMeasureMs = 8000;
const QSize kPreviewSize(1280, 720);
} // namespace

int main(int argc, char *argv[])
{
    // As the saver itself starts.
    ProcessHeap::returnLargeBlocks();
    QApplication application(argc, argv);
    using Kind = BenchFolders::Kind;
    BenchFolders folders;
    const std::vector<BenchFolders::Folder> vFolders =
        folders.make({Kind::Generated, Kind::GrainyJpeg});
    if (vFolders.empty())
        return 1;
    BenchReport::Row saver{"CPU, saver " + BenchReport::screenText() + " on its timer, cores", {}};
    BenchReport::Row preview{"CPU, preview 1280 x 720 on its timer, cores", {}};
    for (const BenchFolders::Folder &folder : vFolders) {
        BenchReport::progress("CPU of the running saver: " + folder.sName);
        saver.second.push_back(BenchReport::figure(
            SaverCost::cpuCores(folder.sPath, QSize(), true, kWarmUpMs, kMeasureMs), 3));
        preview.second.push_back(BenchReport::figure(
            SaverCost::cpuCores(folder.sPath, kPreviewSize, false, kWarmUpMs, kMeasureMs), 3));
    }
    BenchReport::printHeading();
    BenchReport::printTable(vFolders, {saver, preview});
    return 0;
}
