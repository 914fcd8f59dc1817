// Frame costs, page turns, memory over long runs and start-up time of the real book view,
// printed as a Markdown table. Run under an X server of 1920 x 1080:
//   PAVONA_TEST_SCREEN=1920x1080x24 tests/with-xvfb.sh build/bench/pavona_bench
#include "BenchBook.h"
#include "BenchTiming.h"
#include "EmptyView.h"
#include "FolderSetting.h"
#include "PictureFixtures.h"
#include "ProcessMemory.h"
#include "SaverCost.h"
#include "SaverProcess.h"
#include "SaverStart.h"
#include "ScreenFrames.h"
#include "StallingMount.h"
#include "TimedBook.h"
#include "XHarness.h"

#include "app/ProcessHeap.h"
#include "settings/model/SettingsFile.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

namespace
{

constexpr int kPicturesPerFolder = 4;
constexpr int kFrameIntervalMs = 40;
constexpr int kPageImageRounds = 2;
constexpr int kPaintedTurnEvery = 10;
constexpr int kEmptyFrames = 250;
// Far longer than decoding the next turn's pictures takes.
constexpr unsigned long kSettleMs = 300;
const QSize kPhotoSize(6000, 4000);
const QSize kPngSize(4000, 3000);
constexpr int kLargeFolderFiles = 20000;
constexpr int kCpuWarmUpMs = 5000;
constexpr int kCpuMeasureMs = 8000;
const QSize kPreviewSize(1280, 720);
constexpr int kChangingFolderFiles = 200000;
constexpr int kHugeFolderFiles = 1000000;
// How long the saver on a stalled mount is given to end, and to show its first frame.
constexpr int kDiskLimitMs = 20000;
constexpr uint32_t kKeysymA = 0x61;

// One kind of folder the book can show.
struct Folder {
    QString sName;
    // Empty for generated pages.
    QString sPath;
};

struct Results {
    double dPageImageMs = -1;
    double dPlainDecodeMs = -1;
    double dSteadyMedianMs = -1;
    double dSteadyP99Ms = -1;
    double dTurnMedianMs = -1;
    double dTurnMaxMs = -1;
    long iRssTurn100KiB = -1;
    long iRssTurnLastKiB = -1;
    // Growth from turn 100 to the last, one for each endurance run.
    std::vector<long> vGrowthKiB;
    double dEnduranceSeconds = -1;
    double dStartMs = -1;
    double dCpuSaver = -1;
    double dCpuPreview = -1;
    int iLateFrames = -1;
    int iTimedFrames = 0;
    // The book on its own timer.
    int iScheduleTicks = 0;
    int iScheduleLate = -1;
    double dDrawnPerTurn = -1;
    double dTurnLateMaxMs = -1;
};

void progress(const QString &_sText)
{
    std::fprintf(stderr, "%s %s\n", qPrintable(QTime::currentTime().toString("HH:mm:ss")),
                 qPrintable(_sText));
}

bool makeFolder(const QString &_sPath, const QSize &_size, const char *_pSuffix,
                const bool &_bGrain)
{
    if (!QDir().mkpath(_sPath))
        return false;
    for (int i = 0; i < kPicturesPerFolder; ++i) {
        const QString sFile = QString("%1/photo-%2.%3").arg(_sPath).arg(i).arg(_pSuffix);
        const bool bOk = _bGrain ? PictureFixtures::writePhoto(sFile, _size, i + 1)
                                 : PictureFixtures::writeGradient(sFile, _size, i + 1);
        if (!bOk)
            return false;
    }
    return true;
}

QStringList picturePaths(const Folder &_folder)
{
    QStringList paths;
    if (_folder.sPath.isEmpty())
        return paths;
    for (const QString &sName : QtBook::imageFiles(_folder.sPath))
        paths << _folder.sPath + "/" + sName;
    return paths;
}

// Page images made on demand, by a book that has shown nothing yet, and plain decodes of
// the same pictures at full size.
void measurePageImages(const Folder &_folder, Results &_results)
{
    BenchBook book(_folder.sPath);
    book.pageImage(kPicturesPerFolder);
    std::vector<double> vPage;
    QElapsedTimer timer;
    for (int round = 0; round < kPageImageRounds; ++round)
        for (int page = 0; page < kPicturesPerFolder; ++page) {
            timer.start();
            book.pageImage(page);
            vPage.push_back(timer.nsecsElapsed() / 1e6);
        }
    _results.dPageImageMs = BenchTiming::median(vPage);
    std::vector<double> vPlain;
    for (const QString &sFile : picturePaths(_folder)) {
        timer.start();
        QImage picture;
        picture.load(sFile);
        vPlain.push_back(timer.nsecsElapsed() / 1e6);
    }
    _results.dPlainDecodeMs = BenchTiming::median(vPlain);
}

// Frames at the repaint rate of the saver, the turns among them timed apart from the rest.
// The first turn warms up decoders and driver and is not counted; the book has drawn its
// first frame, which also sets it up, while it was shown.
bool measureTurns(const Folder &_folder, const int &_iTurns, Results &_results, QString &_sRenderer)
{
    BenchBook book(_folder.sPath);
    if (!ScreenFrames::show(book))
        return false;
    _sRenderer = book.renderer();
    std::vector<double> vSteady;
    std::vector<double> vTurn;
    QElapsedTimer clock;
    clock.start();
    int iTurnsSeen = 0;
    for (int i = 0; iTurnsSeen <= _iTurns; ++i) {
        BenchTiming::waitUntil(clock, qint64(i) * kFrameIntervalMs);
        const bool bTurn = BenchBook::isNextFrameTurn();
        const double dMs = ScreenFrames::paint(book);
        if (bTurn && iTurnsSeen++ > 0)
            vTurn.push_back(dMs);
        else if (!bTurn)
            vSteady.push_back(dMs);
    }
    _results.dSteadyMedianMs = BenchTiming::median(vSteady);
    _results.dSteadyP99Ms = BenchTiming::percentile(vSteady, 0.99);
    _results.dTurnMedianMs = BenchTiming::median(vTurn);
    _results.dTurnMaxMs = vTurn.empty() ? -1 : *std::max_element(vTurn.begin(), vTurn.end());
    const auto isLate = [](const double &_dMs) { return _dMs > kFrameIntervalMs; };
    _results.iLateFrames = int(std::count_if(vSteady.begin(), vSteady.end(), isLate) +
                               std::count_if(vTurn.begin(), vTurn.end(), isLate));
    _results.iTimedFrames = int(vSteady.size() + vTurn.size());
    return true;
}

// A folder of _iFiles small JPEG files, each its own name.
bool makeLargeFolder(const QString &_sPath, const int &_iFiles)
{
    const QString sFirst = _sPath + "/photo-00000.jpg";
    if (!QDir().mkpath(_sPath) || !PictureFixtures::writeGradient(sFirst, QSize(64, 48), 1, "jpg"))
        return false;
    QFile first(sFirst);
    if (!first.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = first.readAll();
    for (int i = 1; i < _iFiles; ++i)
        if (!PictureFixtures::writeBytes(
                QString("%1/photo-%2.jpg").arg(_sPath).arg(i, 5, 10, QChar('0')), bytes))
            return false;
    return true;
}

// CPU of the saver full screen and of a preview, each on its own repaint timer.
void measureCpu(const Folder &_folder, Results &_results)
{
    _results.dCpuSaver =
        SaverCost::cpuCores(_folder.sPath, QSize(), true, kCpuWarmUpMs, kCpuMeasureMs);
    _results.dCpuPreview =
        SaverCost::cpuCores(_folder.sPath, kPreviewSize, false, kCpuWarmUpMs, kCpuMeasureMs);
}

// Peak memory of making a page picture from single large pictures and from bombs.
void measureDecodePeaks(const QString &_sFolder)
{
    struct Picture {
        QString sName;
        QString sFile;
        bool bMade;
    };
    const auto file = [&](const char *_pName) { return _sFolder + "/" + _pName; };
    const std::vector<Picture> vPictures{
        {"JPEG 12000 x 9000 (108 MP)", file("photo-108.jpg"),
         PictureFixtures::writeFlatJpeg(file("photo-108.jpg"), QSize(12000, 9000))},
        {"JPEG 16384 x 12288 (200 MP)", file("photo-200.jpg"),
         PictureFixtures::writeFlatJpeg(file("photo-200.jpg"), QSize(16384, 12288))},
        {"PNG bomb 9000 x 9000, valid", file("bomb.png"),
         PictureFixtures::writePngBomb(file("bomb.png"), QSize(9000, 9000))},
        {"GIF header 60000 x 60000", file("bomb.gif"),
         PictureFixtures::writeOversizedHeader(file("bomb.gif"), "gif", QSize(60000, 60000))},
        {"BMP header 16384 x 16384", file("bomb.bmp"),
         PictureFixtures::writeOversizedHeader(file("bomb.bmp"), "bmp", QSize(16384, 16384))},
    };
    std::printf("\n| Picture | Shown | Peak memory while decoding, MiB |\n| --- | --- | --- |\n");
    for (const Picture &picture : vPictures) {
        bool bShown = false;
        const long iPeakKiB = picture.bMade ? SaverCost::decodePeakKiB(picture.sFile, bShown) : -1;
        std::printf("| %s | %s | %s |\n", qPrintable(picture.sName), bShown ? "yes" : "no",
                    iPeakKiB < 0 ? "–" : qPrintable(QString::number(iPeakKiB / 1024.0, 'f', 1)));
    }
}

// Resident memory while the book turns no page: the median of ten turns up to now, each
// sampled once any pictures for the next turn are ready.
long settledResidentKiB(std::vector<long> &_vSamples)
{
    QThread::msleep(kSettleMs);
    _vSamples.push_back(ProcessMemory::residentKiB());
    std::vector<double> vLast(_vSamples.end() - std::min<size_t>(10, _vSamples.size()),
                              _vSamples.end());
    return long(BenchTiming::median(vLast));
}

// Frames of a widget that only clears, at the repaint rate: what any frame costs here.
double measureEmptyFrame(const int &_iFrames)
{
    EmptyView view;
    if (!ScreenFrames::show(view))
        return -1;
    std::vector<double> vMs;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < _iFrames; ++i) {
        BenchTiming::waitUntil(clock, qint64(i) * kFrameIntervalMs);
        vMs.push_back(ScreenFrames::paint(view));
    }
    return BenchTiming::median(vMs);
}

// Turns as fast as they go. Every frame goes through the book, but only the turn's frame
// of every tenth turn is painted on screen; the others are drawn into one pixel.
bool measureEndurance(const Folder &_folder, const int &_iTurns, Results &_results)
{
    BenchBook book(_folder.sPath);
    if (!ScreenFrames::show(book))
        return false;
    QElapsedTimer clock;
    clock.start();
    std::vector<long> vSamples;
    for (int turn = 1; turn <= _iTurns; ++turn) {
        if (turn % kPaintedTurnEvery == 0) {
            book.runFrames(BenchBook::framesUntilTurn() - 1);
            ScreenFrames::paint(book);
        } else
            book.runFrames(BenchBook::framesUntilTurn());
        QCoreApplication::processEvents();
        const bool bSample = (turn > 90 && turn <= 100) || turn > _iTurns - 10;
        if (bSample && turn <= 100)
            _results.iRssTurn100KiB = settledResidentKiB(vSamples);
        else if (bSample)
            _results.iRssTurnLastKiB = settledResidentKiB(vSamples);
        if (turn % 100 == 0)
            progress(
                QString("  turn %1: VmRSS %2 KiB (anonymous %5, files %6), heap in use %3 KiB, "
                        "held %4 KiB")
                    .arg(turn)
                    .arg(ProcessMemory::residentKiB())
                    .arg(ProcessMemory::heapInUseKiB())
                    .arg(ProcessMemory::heapHeldKiB())
                    .arg(ProcessMemory::statusKiB("RssAnon"))
                    .arg(ProcessMemory::statusKiB("RssFile")));
    }
    _results.dEnduranceSeconds = clock.elapsed() / 1000.0;
    _results.vGrowthKiB.push_back(_results.iRssTurnLastKiB - _results.iRssTurn100KiB);
    return true;
}

double measureStart(const Folder &_folder)
{
    const auto makeSaver = [&_folder] {
        auto pSaver = std::make_unique<SaverProcess>();
        if (!_folder.sPath.isEmpty())
            FolderSetting::write(pSaver->folder() + "/Pavona.ini", _folder.sPath);
        return pSaver;
    };
    return SaverStart::medianMs(makeSaver, {"/s"});
}

// The same for a program that shows a full-screen white QOpenGLWidget and nothing else: what
// starting any such program costs here.
double measureStartFloor()
{
    const auto makeFloor = [] {
        return std::make_unique<SaverProcess>(
            QCoreApplication::applicationDirPath() + "/bench_start_floor", QStringList(),
            QProcessEnvironment::systemEnvironment());
    };
    return SaverStart::medianMs(makeFloor, {});
}

// The book full screen on its own timer, as the saver runs it, for _iTurns turns after one to
// warm up: how many frames a turn draws, which ticks reach the screen only after the next
// tick was due, and how much later than 100 ticks after the one before each turn begins.
bool measureSchedule(const Folder &_folder, const int &_iTurns, Results &_results)
{
    TimedBook book(_folder.sPath);
    if (!ScreenFrames::show(book))
        return false;
    const auto turnsSeen = [&book] {
        const std::vector<TimedBook::Tick> &vTicks = book.ticks();
        return std::count_if(vTicks.begin(), vTicks.end(),
                             [](const TimedBook::Tick &_tick) { return _tick.bTurn; });
    };
    QElapsedTimer clock;
    clock.start();
    const qint64 iLimitMs = qint64(_iTurns + 3) * QtBook::kFramesPerTurn * kFrameIntervalMs * 2;
    while (turnsSeen() < 1 && clock.elapsed() < iLimitMs)
        BenchTiming::waitUntil(clock, clock.elapsed() + 100);
    book.clearTicks();
    while (turnsSeen() < _iTurns + 1 && clock.elapsed() < iLimitMs)
        BenchTiming::waitUntil(clock, clock.elapsed() + 100);
    const std::vector<TimedBook::Tick> vTicks = book.ticks();
    std::vector<double> vTurnStarts;
    int iLate = 0;
    int iDrawn = 0;
    for (size_t i = 1; i < vTicks.size(); ++i) {
        const TimedBook::Tick &tick = vTicks[i];
        const double dDueMs = vTicks[i - 1].dStartMs + kFrameIntervalMs;
        iLate += tick.dEndMs < 0 || tick.dEndMs > dDueMs + kFrameIntervalMs;
        iDrawn += tick.bDrawn;
        if (tick.bTurn)
            vTurnStarts.push_back(tick.dStartMs);
    }
    if (vTurnStarts.size() < 2)
        return false;
    std::vector<double> vLateMs;
    for (size_t i = 1; i < vTurnStarts.size(); ++i)
        vLateMs.push_back(vTurnStarts[i] - vTurnStarts[i - 1] -
                          QtBook::kFramesPerTurn * kFrameIntervalMs);
    _results.iScheduleTicks = int(vTicks.size() - 1);
    _results.iScheduleLate = iLate;
    _results.dDrawnPerTurn = double(iDrawn) / double(vTicks.size() - 1) * QtBook::kFramesPerTurn;
    // A turn that came a little early is not late.
    _results.dTurnLateMaxMs = std::max(0.0, *std::max_element(vLateMs.begin(), vLateMs.end()));
    return true;
}

// The size of the screen the book fills, "1920 x 1080": the pages follow it.
QString screenText()
{
    const QScreen *pScreen = QGuiApplication::primaryScreen();
    const QSize size = pScreen->size() * pScreen->devicePixelRatio();
    return QString("%1 x %2").arg(size.width()).arg(size.height());
}

QString figure(const double &_dValue, const int &_iDecimals = 1)
{
    return _dValue < 0 ? QString("–") : QString::number(_dValue, 'f', _iDecimals);
}

QString mebibytes(const long &_iKiB)
{
    return QString::number(_iKiB / 1024.0, 'f', 1);
}

void printRow(const QString &_sMeasure, const std::vector<QString> &_vCells)
{
    QString sLine = "| " + _sMeasure + " |";
    for (const QString &sCell : _vCells)
        sLine += " " + sCell + " |";
    std::printf("%s\n", qPrintable(sLine));
}

void printTable(const std::vector<Folder> &_vFolders, const std::vector<Results> &_vResults,
                const QString &_sRenderer, const int &_iTurns, const double &_dEmptyFrameMs,
                const double &_dStartFloorMs)
{
    std::printf("Run %s on %s, book %s, %d cores; times in ms, memory in MiB.\n",
                qPrintable(QDate::currentDate().toString(Qt::ISODate)), qPrintable(_sRenderer),
                qPrintable(screenText()), QThread::idealThreadCount());
    std::printf("A full-screen QOpenGLWidget that only clears takes %s ms a frame (median of "
                "%d): Qt's composition and the swap, the floor under every frame.\n",
                qPrintable(figure(_dEmptyFrameMs)), kEmptyFrames);
    std::printf("A program that shows such a widget, white, and nothing else takes %s ms from "
                "its start to its first frame (median of %d).\n\n",
                qPrintable(figure(_dStartFloorMs, 0)), SaverStart::kRuns);
    const auto row = [&](const QString &_sMeasure, const auto &_cell) {
        std::vector<QString> vCells;
        for (size_t i = 0; i < _vResults.size(); ++i)
            vCells.push_back(_cell(_vResults[i]));
        printRow(_sMeasure, vCells);
    };
    std::vector<QString> vHeads;
    std::vector<QString> vRule;
    for (const Folder &folder : _vFolders) {
        vHeads.push_back(folder.sName);
        vRule.push_back("---");
    }
    printRow("Measure", vHeads);
    printRow("---", vRule);
    row("Page image on demand (median)", [](const Results &r) { return figure(r.dPageImageMs); });
    row("Plain full decode, `QImage::load` (median)",
        [](const Results &r) { return figure(r.dPlainDecodeMs); });
    row("Steady frame, median / 99th percentile", [](const Results &r) {
        return figure(r.dSteadyMedianMs) + " / " + figure(r.dSteadyP99Ms);
    });
    row("Turn frame, median / max",
        [](const Results &r) { return figure(r.dTurnMedianMs) + " / " + figure(r.dTurnMaxMs); });
    row("Turn frame over a steady frame (median)", [](const Results &r) {
        return figure(r.dTurnMedianMs < 0 ? -1 : r.dTurnMedianMs - r.dSteadyMedianMs);
    });
    row("... as a share of three plain decodes", [](const Results &r) {
        if (r.dPlainDecodeMs <= 0 || r.dTurnMedianMs < 0)
            return QString("–");
        const double dShare = (r.dTurnMedianMs - r.dSteadyMedianMs) / (3 * r.dPlainDecodeMs);
        return QString::number(100 * dShare, 'f', 1) + " %";
    });
    row(QString("Resident memory after 100 / %1 turns").arg(_iTurns), [](const Results &r) {
        if (r.iRssTurn100KiB < 0)
            return QString("–");
        return mebibytes(r.iRssTurn100KiB) + " / " + mebibytes(r.iRssTurnLastKiB);
    });
    row(QString("Growth from turn 100 to %1, each run").arg(_iTurns), [](const Results &r) {
        QStringList cells;
        for (const long &iKiB : r.vGrowthKiB)
            cells << mebibytes(iKiB);
        return cells.isEmpty() ? QString("–") : cells.join(" / ");
    });
    row("Endurance run, seconds", [](const Results &r) { return figure(r.dEnduranceSeconds); });
    row("Start of \"Pavona.scr /s\" to first frame (median of 5)",
        [](const Results &r) { return figure(r.dStartMs, 0); });
    row("Frames over 40 ms among the timed ones", [](const Results &r) {
        return r.iLateFrames < 0 ? QString("–")
                                 : QString("%1 of %2").arg(r.iLateFrames).arg(r.iTimedFrames);
    });
    row("CPU, saver " + screenText() + " on its timer, cores",
        [](const Results &r) { return figure(r.dCpuSaver, 3); });
    row("CPU, preview 1280 x 720 on its timer, cores",
        [](const Results &r) { return figure(r.dCpuPreview, 3); });
    row("On its timer: frames drawn per turn",
        [](const Results &r) { return figure(r.dDrawnPerTurn); });
    row("On its timer: ticks on screen after the next was due", [](const Results &r) {
        return r.iScheduleLate < 0 ? QString("–")
                                   : QString("%1 of %2").arg(r.iScheduleLate).arg(r.iScheduleTicks);
    });
    row("On its timer: turn begun later than 100 ticks after the last, max",
        [](const Results &r) { return figure(r.dTurnLateMaxMs); });
}

// A folder of _iFiles names, each a hard link to one of a few small JPEGs: a folder of that
// many pictures that takes the room of a few. A file takes some 65,000 links at most.
bool makeLinkedFolder(const QString &_sPath, const int &_iFiles)
{
    constexpr int kLinksPerFile = 50000;
    QByteArray bytes;
    QByteArray sTarget;
    for (int i = 0; i < _iFiles; ++i) {
        const QString sName = QString("%1/photo-%2.jpg").arg(_sPath).arg(i, 7, 10, QChar('0'));
        if (i == 0) {
            QFile first(sName);
            if (!QDir().mkpath(_sPath) ||
                !PictureFixtures::writeGradient(sName, QSize(64, 48), 1, "jpg") ||
                !first.open(QIODevice::ReadOnly))
                return false;
            bytes = first.readAll();
        }
        if (i % kLinksPerFile == 0) {
            sTarget = QFile::encodeName(sName);
            if (!PictureFixtures::writeBytes(sName, bytes))
                return false;
        } else if (::link(sTarget.constData(), QFile::encodeName(sName).constData()) != 0)
            return false;
    }
    return true;
}

double processCpuSeconds()
{
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// A field of /proc/<pid>/status in KiB.
long processStatusKiB(const qint64 &_iPid, const QByteArray &_sField)
{
    QFile status(QString("/proc/%1/status").arg(_iPid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(_sField + ':'))
            return line.mid(_sField.size() + 1).trimmed().split(' ').first().toLong();
    return -1;
}

struct DiskResults {
    // The saver on a mount that stopped answering: from a key to its window gone and to
    // its end (-1: not within the limit).
    double dHungWindowGoneMs = -1;
    double dHungExitMs = -1;
    // When it did not end while the mount was stalled: from the mount's answer to the end.
    double dHungExitAfterAnswerMs = -1;
    // A folder that gains a file a second, the book on its own timer.
    double dChangingTurnLateMaxMs = -1;
    int iChangingLateTicks = -1;
    int iChangingTicks = 0;
    double dChangingCpu = -1;
    long iChangingGrowthKiB = -1;
    long iChangingPeakKiB = -1;
    // One listing of those names: what it holds and at its peak, per name, and its time.
    double dListingHeldBytes = -1;
    double dListingPeakBytes = -1;
    double dListingMs = -1;
    // The saver on a folder of a million names.
    double dHugeFirstFrameMs = -1;
    long iHugeResidentKiB = -1;
    long iHugePeakKiB = -1;
    double dHugeExitMs = -1;
};

// Waits up to _iLimitMs for _bDone, looking every 5 ms; the milliseconds it took, or -1.
double msUntil(const std::function<bool()> &_bDone, const int &_iLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < _iLimitMs) {
        if (_bDone())
            return clock.nsecsElapsed() / 1e6;
        QThread::msleep(5);
    }
    return -1;
}

// The full-screen saver on a FUSE mount of _sSource that stops answering once a page shows:
// a key comes after a turn was due.
void measureHungMount(const QString &_sSource, DiskResults &_results)
{
    XHarness x;
    SaverProcess saver;
    StallingMount mount(_sSource);
    if (!mount.isMounted()) {
        progress("  no FUSE mount, skipped: " + mount.error());
        return;
    }
    FolderSetting::write(saver.folder() + "/Pavona.ini", mount.path());
    saver.start({"/s"});
    if (msUntil([&] { return x.topLevelOf(saver.pid()) != XCB_WINDOW_NONE; }, kDiskLimitMs) < 0)
        return;
    QThread::msleep(2000);
    mount.setStalled(true);
    QThread::msleep(QtBook::kFramesPerTurn * kFrameIntervalMs + 1000);
    QElapsedTimer clock;
    clock.start();
    x.pressKey(kKeysymA);
    _results.dHungWindowGoneMs =
        msUntil([&] { return x.topLevelOf(saver.pid()) == XCB_WINDOW_NONE; }, kDiskLimitMs);
    const double dLeftMs = kDiskLimitMs - clock.elapsed();
    if (saver.waitForExit(int(std::max(1.0, dLeftMs))))
        _results.dHungExitMs = clock.nsecsElapsed() / 1e6;
    mount.setStalled(false);
    clock.start();
    if (saver.waitForExit(30000) && _results.dHungExitMs < 0)
        _results.dHungExitAfterAnswerMs = clock.nsecsElapsed() / 1e6;
}

// The memory one listing of _folder holds while it is kept and at its peak, per name.
void measureListing(const Folder &_folder, DiskResults &_results)
{
    const long iBeforeKiB = ProcessMemory::residentKiB();
    QStringList names;
    QElapsedTimer clock;
    const long iPeakKiB = ProcessMemory::peakGrowthKiB([&] {
        clock.start();
        names = QtBook::imageFiles(_folder.sPath);
        _results.dListingMs = clock.nsecsElapsed() / 1e6;
    });
    const double dNames = std::max(1, names.size());
    _results.dListingHeldBytes = (ProcessMemory::residentKiB() - iBeforeKiB) * 1024.0 / dNames;
    _results.dListingPeakBytes = iPeakKiB * 1024.0 / dNames;
}

// The book on its own timer on a folder of 200,000 names that gains one a second.
void measureChangingFolder(const Folder &_folder, const int &_iTurns, DiskResults &_results)
{
    int iAdded = 0;
    QTimer adder;
    QObject::connect(&adder, &QTimer::timeout, [&] {
        const QString sName = QString("%1/added-%2.jpg").arg(_folder.sPath).arg(iAdded++);
        ::link(QFile::encodeName(_folder.sPath + "/photo-0000000.jpg").constData(),
               QFile::encodeName(sName).constData());
    });
    adder.start(1000);
    const long iBeforeKiB = ProcessMemory::residentKiB();
    const double dCpuStart = processCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    _results.iChangingPeakKiB = ProcessMemory::peakGrowthKiB([&] {
        Results results;
        if (measureSchedule(_folder, _iTurns, results)) {
            _results.dChangingTurnLateMaxMs = results.dTurnLateMaxMs;
            _results.iChangingLateTicks = results.iScheduleLate;
            _results.iChangingTicks = results.iScheduleTicks;
        }
    });
    _results.dChangingCpu = (processCpuSeconds() - dCpuStart) / (clock.elapsed() / 1000.0);
    _results.iChangingGrowthKiB = ProcessMemory::residentKiB() - iBeforeKiB;
}

// "Pavona.scr /s" on a folder of a million names: from its start to its first frame, its
// memory 20 s later and at its peak, and from a key to its end.
void measureHugeFolder(const Folder &_folder, DiskResults &_results)
{
    XHarness x;
    SaverProcess saver;
    FolderSetting::write(saver.folder() + "/Pavona.ini", _folder.sPath);
    const QRect area = SaverStart::probeArea(x.screenSize());
    const QImage before = x.grabScreen(area);
    QElapsedTimer clock;
    clock.start();
    saver.start({"/s"});
    _results.dHugeFirstFrameMs = msUntil([&] { return x.grabScreen(area) != before; }, 60000);
    QThread::msleep(20000);
    _results.iHugeResidentKiB = processStatusKiB(saver.pid(), "VmRSS");
    _results.iHugePeakKiB = processStatusKiB(saver.pid(), "VmHWM");
    clock.start();
    x.pressKey(kKeysymA);
    if (saver.waitForExit(kDiskLimitMs))
        _results.dHugeExitMs = clock.nsecsElapsed() / 1e6;
}

void printDiskTable(const QStringList &_parts, const DiskResults &_results)
{
    const auto ms = [](const double &_dMs) {
        return _dMs < 0 ? QString("over %1 s").arg(kDiskLimitMs / 1000) : figure(_dMs, 0);
    };
    std::printf("\n| Folder | Measure | Figure |\n| --- | --- | --- |\n");
    if (_parts.contains("hung")) {
        printRow("Stalled FUSE mount",
                 {"key to window gone / to exit, ms",
                  ms(_results.dHungWindowGoneMs) + " / " + ms(_results.dHungExitMs)});
        printRow("Stalled FUSE mount",
                 {"mount answering again to exit, ms", figure(_results.dHungExitAfterAnswerMs, 0)});
    }
    const QString sChanging = "200,000 names, one added a second";
    if (_parts.contains("changing")) {
        printRow(sChanging,
                 {"one listing: ms, bytes a name held / at its peak",
                  figure(_results.dListingMs, 0) + ", " + figure(_results.dListingHeldBytes, 0) +
                      " / " + figure(_results.dListingPeakBytes, 0)});
        printRow(sChanging, {"turn begun later than 100 ticks after the last, max ms",
                             figure(_results.dChangingTurnLateMaxMs)});
        printRow(
            sChanging,
            {"ticks on screen after the next was due",
             QString("%1 of %2").arg(_results.iChangingLateTicks).arg(_results.iChangingTicks)});
        printRow(sChanging, {"CPU, cores", figure(_results.dChangingCpu, 3)});
        printRow(sChanging, {"resident growth / peak over the start, MiB",
                             mebibytes(_results.iChangingGrowthKiB) + " / " +
                                 mebibytes(_results.iChangingPeakKiB)});
    }
    if (_parts.contains("huge")) {
        printRow("1,000,000 names", {"start to first frame, ms", ms(_results.dHugeFirstFrameMs)});
        printRow("1,000,000 names",
                 {"resident after 20 s / peak, MiB",
                  mebibytes(_results.iHugeResidentKiB) + " / " + mebibytes(_results.iHugePeakKiB)});
        printRow("1,000,000 names", {"key to exit, ms", ms(_results.dHugeExitMs)});
    }
}

// The parts of _parts that the disk makes hard, each in a folder of its own in _dir; their
// table. False when a folder could not be made.
bool runDiskParts(const QStringList &_parts, const QTemporaryDir &_dir, const int &_iTurns)
{
    DiskResults results;
    if (_parts.contains("hung")) {
        progress("a FUSE mount that stops answering");
        const QString sSource = _dir.filePath("hung");
        if (!makeFolder(sSource, QSize(640, 480), "jpg", false))
            return false;
        measureHungMount(sSource, results);
    }
    if (_parts.contains("changing")) {
        progress("making 200,000 names");
        const Folder changing{"200,000 names", _dir.filePath("changing")};
        if (!makeLinkedFolder(changing.sPath, kChangingFolderFiles))
            return false;
        progress("a listing of 200,000 names");
        measureListing(changing, results);
        progress("on its timer: 200,000 names gaining one a second");
        measureChangingFolder(changing, _iTurns, results);
    }
    if (_parts.contains("huge")) {
        progress("making 1,000,000 names");
        const Folder huge{"1,000,000 names", _dir.filePath("huge")};
        if (!makeLinkedFolder(huge.sPath, kHugeFolderFiles))
            return false;
        progress("the saver on 1,000,000 names");
        measureHugeFolder(huge, results);
    }
    printDiskTable(_parts, results);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // As the saver itself starts.
    ProcessHeap::returnLargeBlocks();
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription("Frame, turn, memory and start-up figures of the book.");
    parser.addHelpOption();
    const QCommandLineOption turnsOption("turns", "Turns of the endurance runs (2000).", "n",
                                         "2000");
    const QCommandLineOption realTimeOption(
        "timed-turns", "Turns timed at the repaint rate, after one to warm up (4).", "n", "4");
    const QCommandLineOption memoryRunsOption(
        "memory-runs", "Endurance runs with generated pages, each on a book of its own (3).", "n",
        "3");
    const QCommandLineOption partsOption(
        "parts",
        "Comma-separated parts to run: pages, turns, schedule, endurance, start, cpu, memory, "
        "and the folders that the disk makes hard: hung (a FUSE mount that stops answering), "
        "changing (200,000 names gaining one a second), huge (1,000,000 names) (all).",
        "list", "pages,turns,schedule,endurance,start,cpu,memory,hung,changing,huge");
    parser.addOption(turnsOption);
    parser.addOption(memoryRunsOption);
    parser.addOption(realTimeOption);
    parser.addOption(partsOption);
    parser.process(application);
    const QStringList parts = parser.value(partsOption).split(',');
    const int iTurns = std::max(100, parser.value(turnsOption).toInt());
    const int iTimedTurns = std::max(1, parser.value(realTimeOption).toInt());
    const int iMemoryRuns = std::max(1, parser.value(memoryRunsOption).toInt());

    QTemporaryDir dir;
    // Only the folders that the disk makes hard: they have no part in the table of folders.
    const QStringList diskParts{"hung", "changing", "huge"};
    const bool bDiskOnly =
        std::all_of(parts.begin(), parts.end(),
                    [&diskParts](const QString &_sPart) { return diskParts.contains(_sPart); });
    if (bDiskOnly)
        return runDiskParts(parts, dir, iTimedTurns) ? 0 : 1;
    progress("making pictures");
    const Folder generated{"Generated pages", QString()};
    const Folder jpeg{"24 MP JPEG", dir.filePath("jpeg")};
    const Folder png{"12 MP PNG", dir.filePath("png")};
    // Smooth pictures decode quickly, so that 2000 turns of 24 MP photos end in minutes.
    const Folder smooth{"24 MP JPEG, smooth", dir.filePath("smooth")};
    const Folder large{"20,000 files", dir.filePath("large")};
    if (!dir.isValid() || !makeFolder(jpeg.sPath, kPhotoSize, "jpg", true) ||
        !makeFolder(png.sPath, kPngSize, "png", true) ||
        !makeFolder(smooth.sPath, kPhotoSize, "jpg", false) ||
        !makeLargeFolder(large.sPath, kLargeFolderFiles)) {
        std::fprintf(stderr, "could not make the pictures\n");
        return 1;
    }
    const std::vector<Folder> vFolders{generated, jpeg, png, smooth, large};
    // The folder was filled just now; let its time settle as a photo folder's has.
    QThread::sleep(3);
    std::vector<Results> vResults(vFolders.size());
    QString sRenderer;
    for (size_t i = 0; parts.contains("pages") && i < 4; ++i) {
        progress("page images: " + vFolders[i].sName);
        measurePageImages(vFolders[i], vResults[i]);
    }
    double dEmptyFrameMs = -1;
    if (parts.contains("turns")) {
        progress("empty frames");
        dEmptyFrameMs = measureEmptyFrame(kEmptyFrames);
    }
    for (const size_t i : {size_t(0), size_t(1), size_t(2), size_t(4)}) {
        if (!parts.contains("turns"))
            break;
        progress("timed turns: " + vFolders[i].sName);
        if (!measureTurns(vFolders[i], iTimedTurns, vResults[i], sRenderer))
            return 1;
    }
    for (const size_t i : {size_t(0), size_t(1), size_t(4)}) {
        if (!parts.contains("schedule"))
            break;
        progress("on its timer: " + vFolders[i].sName);
        if (!measureSchedule(vFolders[i], iTimedTurns, vResults[i]))
            return 1;
    }
    for (const size_t i : {size_t(0), size_t(3)}) {
        for (int run = 0; parts.contains("endurance") && run < (i == 0 ? iMemoryRuns : 1); ++run) {
            progress(QString("endurance: %1, run %2").arg(vFolders[i].sName).arg(run + 1));
            if (!measureEndurance(vFolders[i], iTurns, vResults[i]))
                return 1;
        }
    }
    double dStartFloorMs = -1;
    if (parts.contains("start")) {
        progress("start-up of a program that only shows a white widget");
        dStartFloorMs = measureStartFloor();
    }
    for (const size_t i : {size_t(0), size_t(1)}) {
        if (!parts.contains("start"))
            break;
        progress("start-up: " + vFolders[i].sName);
        vResults[i].dStartMs = measureStart(vFolders[i]);
    }
    for (const size_t i : {size_t(0), size_t(1)}) {
        if (!parts.contains("cpu"))
            break;
        progress("CPU of the running saver: " + vFolders[i].sName);
        measureCpu(vFolders[i], vResults[i]);
    }
    printTable(vFolders, vResults, sRenderer, iTurns, dEmptyFrameMs, dStartFloorMs);
    if (parts.contains("memory")) {
        progress("peak memory of single pictures");
        measureDecodePeaks(dir.path());
    }
    return runDiskParts(parts, dir, iTimedTurns) ? 0 : 1;
}
