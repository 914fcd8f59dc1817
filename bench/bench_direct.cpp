// What a frame of the book costs when it goes straight to its window against Qt's composition
// of the widget: CPU per flip frame and the flip's slowest frame, CPU per second with 4 s and
// 30 s turns, and the empty frame of a QOpenGLWidget and of a QOpenGLWindow for reference, at
// the size of the screen it runs on:
//   PAVONA_TEST_SCREEN=1920x1080x24 tests/with-xvfb.sh build/bench/bench_direct [--composed]
// Built against a tree without direct frames it measures Qt's path alone.
#include "BenchTiming.h"
#include "EmptyView.h"
#include "ScreenFrames.h"

#include "book/QtBook.h"

#include <QApplication>
#include <QGuiApplication>
#include <QOpenGLWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <numeric>

#if __has_include("view3d/DirectFrames.h")
#define PAVONA_HAS_DIRECT_FRAMES 1
#endif

namespace
{

constexpr int kTickMs = 40;
constexpr int kFlipFrames = 10;
constexpr int kTurnsMeasured = 3;
constexpr int kEmptyFrames = 40;

double mean(const std::vector<double> &_v)
{
    return _v.empty() ? -1 : std::accumulate(_v.begin(), _v.end(), 0.0) / double(_v.size());
}

void prepare(QtBook &_book, const int &_iSecondsPerTurn, const bool &_bDirect)
{
    SaverSettings settings = _book.saverSettings();
    settings.sFilePath.clear();
    settings.iSecondsPerTurn = _iSecondsPerTurn;
    _book.setSaverSettings(settings);
#ifdef PAVONA_HAS_DIRECT_FRAMES
    _book.setDirectFrames(_bDirect);
#else
    Q_UNUSED(_bDirect);
#endif
}

struct FlipCost {
    double dCpuMs = -1;
    double dSlowestCpuMs = -1;
    double dSlowestWallMs = -1;
    double dWallMs = -1;
};

// The book's ticks given one at a time at the repaint pace, each timed until its frame has
// been shown; the flip frames of a few turns kept.
FlipCost measureFlips(const bool &_bDirect)
{
    QtBook book;
    prepare(book, SaverSettings::kMinSecondsPerTurn, _bDirect);
    for (QTimer *pTimer : book.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
        if (pTimer->interval() == kTickMs)
            pTimer->stop();
    FlipCost cost;
    if (!ScreenFrames::show(book))
        return cost;
    const int iFramesPerTurn = SaverSettings::kMinSecondsPerTurn * 25;
    std::vector<double> vCpu;
    std::vector<double> vWall;
    QElapsedTimer clock;
    clock.start();
    for (qint64 iTick = 1; vCpu.size() < size_t(kTurnsMeasured * kFlipFrames); ++iTick) {
        BenchTiming::waitUntil(clock, iTick * kTickMs);
        QSignalSpy spyDrawn(&book, SIGNAL(drawEvent()));
        QElapsedTimer wall;
        wall.start();
        const double dStart = BenchTiming::processCpuSeconds() * 1e3;
        QMetaObject::invokeMethod(&book, "slotTimer");
        // Qt's path paints, composes and swaps in one event once asked.
        if (spyDrawn.isEmpty())
            spyDrawn.wait(kTickMs);
        const double dCpu = BenchTiming::processCpuSeconds() * 1e3 - dStart;
        const double dWall = wall.nsecsElapsed() / 1e6;
        const int iInTurn = book.framesCounted() % iFramesPerTurn;
        // The first turn warms up.
        if (!spyDrawn.isEmpty() && iInTurn >= 1 && iInTurn <= kFlipFrames &&
            book.framesCounted() > iFramesPerTurn) {
            vCpu.push_back(dCpu);
            vWall.push_back(dWall);
        }
    }
    cost.dCpuMs = mean(vCpu);
    cost.dWallMs = mean(vWall);
    cost.dSlowestCpuMs = *std::max_element(vCpu.begin(), vCpu.end());
    cost.dSlowestWallMs = *std::max_element(vWall.begin(), vWall.end());
    return cost;
}

// Cores used by the book on its own timer over two whole turns.
double measureCores(const int &_iSecondsPerTurn, const bool &_bDirect)
{
    QtBook book;
    prepare(book, _iSecondsPerTurn, _bDirect);
    if (!ScreenFrames::show(book))
        return -1;
    const int iFramesPerTurn = 25 * _iSecondsPerTurn;
    const auto waitForFrame = [iFramesPerTurn, &book](const int &_iInCycle) {
        while (book.framesCounted() % iFramesPerTurn != _iInCycle)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    waitForFrame(iFramesPerTurn - 5);
    QElapsedTimer clock;
    clock.start();
    const double dStart = BenchTiming::processCpuSeconds() * 1e3;
    const int iTurns = _iSecondsPerTurn < 10 ? 2 : 1;
    for (int i = 0; i < iTurns; ++i) {
        waitForFrame(0);
        waitForFrame(iFramesPerTurn - 5);
    }
    return (BenchTiming::processCpuSeconds() * 1e3 - dStart) / double(clock.elapsed());
}

// An OpenGL window that only clears: what a frame costs without any composition.
class EmptyWindow : public QOpenGLWindow
{
protected:
    void paintGL() override
    {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
};

double emptyWidgetMs()
{
    EmptyView view;
    if (!ScreenFrames::show(view))
        return -1;
    std::vector<double> vCpu;
    for (int i = 0; i < kEmptyFrames; ++i) {
        // Until Qt has composed the frame into the window and swapped it, as the book's are.
        QSignalSpy spySwapped(&view, SIGNAL(frameSwapped()));
        const double dStart = BenchTiming::processCpuSeconds() * 1e3;
        view.update();
        spySwapped.wait(1000);
        vCpu.push_back(BenchTiming::processCpuSeconds() * 1e3 - dStart);
    }
    return BenchTiming::median(vCpu);
}

double emptyWindowMs()
{
    EmptyWindow window;
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.showFullScreen();
    if (!QTest::qWaitForWindowExposed(&window))
        return -1;
    std::vector<double> vCpu;
    for (int i = 0; i < kEmptyFrames; ++i) {
        QSignalSpy spySwapped(&window, SIGNAL(frameSwapped()));
        const double dStart = BenchTiming::processCpuSeconds() * 1e3;
        window.update();
        spySwapped.wait(1000);
        vCpu.push_back(BenchTiming::processCpuSeconds() * 1e3 - dStart);
    }
    return BenchTiming::median(vCpu);
}

void printPath(const char *_pName, const bool &_bDirect)
{
    const FlipCost flip = measureFlips(_bDirect);
    std::printf("| %s | CPU per flip frame, ms | %.1f |\n", _pName, flip.dCpuMs);
    std::printf("| %s | slowest flip frame, CPU ms | %.1f |\n", _pName, flip.dSlowestCpuMs);
    std::printf("| %s | slowest flip frame, wall ms | %.1f |\n", _pName, flip.dSlowestWallMs);
    std::printf("| %s | flip frames a second, wall | %.1f |\n", _pName, 1000.0 / flip.dWallMs);
    std::fflush(stdout);
    for (const int iSeconds : {4, 30}) {
        std::printf("| %s | CPU, cores, %d s turns | %.3f |\n", _pName, iSeconds,
                    measureCores(iSeconds, _bDirect));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const QSize size = QGuiApplication::primaryScreen()->size();
    const bool bComposedOnly = application.arguments().contains("--composed");
    std::printf("Screen %d x %d\n\n| path | figure | value |\n| --- | --- | --- |\n", size.width(),
                size.height());
    std::printf("| empty QOpenGLWidget | CPU per frame, ms | %.1f |\n", emptyWidgetMs());
    std::printf("| empty QOpenGLWindow | CPU per frame, ms | %.1f |\n", emptyWindowMs());
    std::fflush(stdout);
#ifdef PAVONA_HAS_DIRECT_FRAMES
    if (!bComposedOnly)
        printPath("direct", true);
#endif
    printPath("composed", false);
    return 0;
}
