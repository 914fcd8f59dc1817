/*
 * Measures the CPU use of a live book over a fixed time, and the memory peak of loading one
 * picture.
 */
#include "SaverCost.h"

#include "BenchTiming.h"
#include "ProcessMemory.h"
#include "ScreenFrames.h"

#include "book/QtBook.h"
#include "book/pictures/PictureLoader.h"

#include <QEventLoop>
#include <QSize>
#include <QString>
#include <QTest>
#include <QTimer>

namespace
{

// Keeps timers and paints of the book going while time passes, which a plain sleep would stop.
void runEventLoop(const int &_iMs)
{
    QEventLoop loop;
    QTimer::singleShot(_iMs, Qt::PreciseTimer, &loop, SLOT(quit()));
    loop.exec();
}

} // namespace

double SaverCost::cpuCores(const QString &_sFolder, const QSize &_size, const bool &_bFullScreen,
                           const int &_iWarmUpMs, const int &_iMeasureMs)
{
    QtBook book;
    book.setFilePath(_sFolder);
    if (_bFullScreen) {
        if (!ScreenFrames::show(book))
            return -1;
    } else {
        book.resize(_size);
        book.show();
        if (!QTest::qWaitForWindowExposed(&book))
            return -1;
    }
    runEventLoop(_iWarmUpMs);
    const double dStart = BenchTiming::processCpuSeconds();
    runEventLoop(_iMeasureMs);
    // CPU seconds over wall seconds: 1.5 s used in 10,000 ms give 0.15 cores, and several busy
    // threads can bring it above 1.
    return (BenchTiming::processCpuSeconds() - dStart) / (_iMeasureMs / 1000.0);
}

long SaverCost::decodePeakKiB(const QString &_sFile, bool &_bShown)
{
    return ProcessMemory::peakGrowthKiB(
        [&] { _bShown = !PictureLoader(QSize(500, 750)).load(_sFile).isNull(); });
}
