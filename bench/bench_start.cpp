// From starting a copy of "Pavona.scr /s" until the screen shows what it shows a second later
// (the book is still for its first 99 frames), median of five; the same for bench_start_floor,
// a program that shows a full-screen white QOpenGLWidget and nothing else: what any such
// program needs here before its first frame.
#include "BenchFolders.h"
#include "BenchReport.h"
#include "FolderSetting.h"
#include "SaverProcess.h"
#include "SaverStart.h"

#include <QApplication>
#include <QProcessEnvironment>

#include <cstdio>
#include <memory>
#include <vector>

namespace
{

double startMs(const BenchFolders::Folder &_folder)
{
    const auto makeSaver = [&_folder] {
        auto pSaver = std::make_unique<SaverProcess>();
        if (!_folder.sPath.isEmpty())
            FolderSetting::write(pSaver->folder() + "/Pavona.ini", _folder.sPath);
        return pSaver;
    };
    return SaverStart::medianMs(makeSaver, {"/s"});
}

double startFloorMs()
{
    const auto makeFloor = [] {
        return std::make_unique<SaverProcess>(
            QCoreApplication::applicationDirPath() + "/bench_start_floor", QStringList(),
            QProcessEnvironment::systemEnvironment());
    };
    return SaverStart::medianMs(makeFloor, {});
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    using Kind = BenchFolders::Kind;
    BenchFolders folders;
    const std::vector<BenchFolders::Folder> vFolders =
        folders.make({Kind::Generated, Kind::GrainyJpeg});
    if (vFolders.empty())
        return 1;
    BenchReport::progress("start-up of a program that only shows a white widget");
    const double dFloorMs = startFloorMs();
    BenchReport::Row start{"Start of \"Pavona.scr /s\" to first frame (median of 5)", {}};
    for (const BenchFolders::Folder &folder : vFolders) {
        BenchReport::progress("start-up: " + folder.sName);
        start.second.push_back(BenchReport::figure(startMs(folder), 0));
    }
    BenchReport::printHeading();
    std::printf("A program that shows a full-screen QOpenGLWidget, white, and nothing else takes "
                "%s ms from its start to its first frame (median of %d).\n",
                qPrintable(BenchReport::figure(dFloorMs, 0)), SaverStart::kRuns);
    BenchReport::printTable(vFolders, {start});
    return 0;
}
