// What a book on every screen costs: CPU and memory of the running saver ("/s") on one, two
// and three X screens of 1920 x 1080, with AllScreens off (one book, black covers) and on (a
// book on each), showing a folder of photos. Needs no display of its own:
//   build/bench/bench_screens [seconds measured, default 20]
#include "BenchTiming.h"
#include "PictureFixtures.h"
#include "ProcessMemory.h"
#include "SaverProcess.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace
{

constexpr int kWarmUpMs = 8000;
constexpr int kPhotos = 6;
const QSize kPhotoSize(3000, 2000);
const char *const kScreenSize = "1920x1080x24";

struct Cost {
    double dCores = -1;
    long iRssKiB = -1;
    long iPeakKiB = -1;
};

Cost measure(const int &_iScreens, const bool &_bAllScreens, const QString &_sFolder,
             const int &_iMeasureMs)
{
    QStringList listSizes;
    for (int i = 0; i < _iScreens; ++i)
        listSizes << kScreenSize;
    const XvfbServer server(listSizes);
    if (!server.isRunning())
        return Cost();
    qputenv("DISPLAY", server.display());
    SaverProcess saver;
    QFile ini(saver.folder() + "/Pavona.ini");
    if (!ini.open(QIODevice::WriteOnly))
        return Cost();
    ini.write("[General]\nAllScreens=" + QByteArray(_bAllScreens ? "true" : "false") +
              "\nFilePath=" + _sFolder.toUtf8() + "\n");
    ini.close();
    saver.start({"/s"});
    QThread::msleep(kWarmUpMs);
    const double dStart = BenchTiming::processCpuSeconds(saver.pid());
    QThread::msleep(_iMeasureMs);
    Cost cost;
    cost.dCores = (BenchTiming::processCpuSeconds(saver.pid()) - dStart) / (_iMeasureMs / 1000.0);
    cost.iRssKiB = ProcessMemory::statusKiB(saver.pid(), "VmRSS");
    cost.iPeakKiB = ProcessMemory::statusKiB(saver.pid(), "VmHWM");
    return saver.isRunning() ? cost : Cost();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const int iMeasureMs = 1000 * (argc > 1 ? QByteArray(argv[1]).toInt() : 20);
    const QTemporaryDir dir;
    for (int i = 0; i < kPhotos; ++i)
        PictureFixtures::writePhoto(dir.filePath(QString("%1.jpg").arg(i)), kPhotoSize, i);
    std::printf("| Screens | AllScreens | Books | CPU (cores) | Resident (MiB) | Peak (MiB) |\n"
                "|---|---|---|---|---|---|\n");
    for (int iScreens = 1; iScreens <= 3; ++iScreens)
        for (const bool bAllScreens : {false, true}) {
            const Cost cost = measure(iScreens, bAllScreens, dir.path(), iMeasureMs);
            std::printf("| %d | %s | %d | %.2f | %.1f | %.1f |\n", iScreens,
                        bAllScreens ? "true" : "false", bAllScreens ? iScreens : 1, cost.dCores,
                        cost.iRssKiB / 1024.0, cost.iPeakKiB / 1024.0);
            std::fflush(stdout);
        }
    return 0;
}
