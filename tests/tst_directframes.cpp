#include "Screenshot.h"
#include "XHarness.h"

#include "app/Pavona1F.h"
#include "app/Pavona2F.h"
#include "app/ScreenCoverBook.h"
#include "book/QtBook.h"
#include "settings/Pavona3F.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <GL/gl.h>

#include <functional>

namespace
{

constexpr int kPaintWaitMs = 10000;
// Texture names looked at when counting the textures that live.
constexpr GLuint kTextureNames = 4096;

// The frames that a view draws, each read while it is current, before anything shows it, and
// counted by the way it goes: straight to the view's window or through Qt's composition.
class FrameReader : public QObject
{
public:
    explicit FrameReader(QtWidgetGL &_view) : QObject(&_view), view(_view)
    {
        connect(&view, &QtWidgetGL::drawEvent, this, &FrameReader::read, Qt::DirectConnection);
    }

    // The last frame as it was drawn, whether that was straight in a window, and whether by the
    // view's own context.
    QImage rendered() const { return imageRendered; }
    bool wasDirect() const { return bDirect; }
    bool drewInOwnContext() const { return bOwnContext; }
    int directFrames() const { return iDirect; }
    int composedFrames() const { return iComposed; }

private:
    void read()
    {
        // One context draws either way: the view's, on its window or on its own surface.
        QOpenGLContext *pCurrent = QOpenGLContext::currentContext();
        bOwnContext = pCurrent == view.context();
        // Qt's path draws on the view's offscreen surface, into its framebuffer object.
        bDirect = pCurrent->surface()->surfaceClass() == QSurface::Window;
        ++(bDirect ? iDirect : iComposed);
        const qreal dRatio = view.devicePixelRatioF();
        QImage image(qRound(view.width() * dRatio), qRound(view.height() * dRatio),
                     QImage::Format_RGBA8888);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glReadPixels(0, 0, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
        imageRendered = image.mirrored().convertToFormat(QImage::Format_RGB32);
    }

    QtWidgetGL &view;
    QImage imageRendered;
    bool bDirect = false;
    bool bOwnContext = false;
    int iDirect = 0;
    int iComposed = 0;
};

// Leaves the view's ticks to the test.
void stopRepaintTimer(QtWidgetGL &_view)
{
    for (QTimer *pTimer : _view.findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly))
        if (pTimer->interval() == 40)
            pTimer->stop();
}

// One tick of the view's repaint timer; true when it drew a frame.
bool tick(QtWidgetGL &_view)
{
    QSignalSpy spyDrawn(&_view, SIGNAL(drawEvent()));
    QMetaObject::invokeMethod(&_view, "slotTimer");
    if (spyDrawn.isEmpty() && !(_view.hasDirectFrames() && _view.isWindow()))
        spyDrawn.wait(kPaintWaitMs / 50);
    QCoreApplication::processEvents();
    // What the drivers sent on Qt's connection has reached the server.
    QGuiApplication::sync();
    return !spyDrawn.isEmpty();
}

// A book whose repaint ticks the test gives one at a time, in a top-level window of its own.
class TickedBook : public QtBook
{
public:
    explicit TickedBook(const bool &_bDirect) : pReader(new FrameReader(*this))
    {
        stopRepaintTimer(*this);
        SaverSettings settings = saverSettings();
        settings.sFilePath.clear();
        settings.iSecondsPerTurn = SaverSettings::kMinSecondsPerTurn;
        setSaverSettings(settings);
        setDirectFrames(_bDirect);
    }

    QImage rendered() const { return pReader->rendered(); }
    bool wasDirect() const { return pReader->wasDirect(); }
    bool drewInOwnContext() const { return pReader->drewInOwnContext(); }

    bool tick() { return ::tick(*this); }

    using QtBook::makeCurrent;

private:
    FrameReader *pReader;
};

// Shows the view at _geometry and waits for Qt's first frame.
bool showAt(QtBook &_book, const QRect &_geometry)
{
    QSignalSpy spyDrawn(&_book, SIGNAL(drawEvent()));
    _book.setGeometry(_geometry);
    _book.show();
    if (!QTest::qWaitForWindowExposed(&_book) ||
        (spyDrawn.isEmpty() && !spyDrawn.wait(kPaintWaitMs)))
        return false;
    QCoreApplication::processEvents();
    QGuiApplication::sync();
    return true;
}

// Makes the book's frame count a multiple of the turn, so that it turns on the same frames as
// another book that is aligned so.
void alignFrameCount(TickedBook &_book)
{
    const int iFramesPerTurn = SaverSettings::kMinSecondsPerTurn * 25;
    while (_book.framesCounted() % iFramesPerTurn != 0)
        _book.tick();
}

// How many texture names live in the view's context, which its direct context shares.
int liveTextures(TickedBook &_book)
{
    _book.makeCurrent();
    int iCount = 0;
    for (GLuint i = 1; i < kTextureNames; ++i)
        iCount += glIsTexture(i) ? 1 : 0;
    _book.doneCurrent();
    return iCount;
}

// Contexts that the view made beside the one Qt gives it.
int ownContexts(const QWidget &_view)
{
    return _view.findChildren<QOpenGLContext *>().size();
}

// Where two frames of one size differ: how many pixels, where, and by how much at most.
QString difference(const QImage &_a, const QImage &_b)
{
    if (_a.size() != _b.size())
        return QString("sizes %1x%2 and %3x%4")
            .arg(_a.width())
            .arg(_a.height())
            .arg(_b.width())
            .arg(_b.height());
    int iPixels = 0;
    int iMost = 0;
    QRect area;
    for (int y = 0; y < _a.height(); ++y)
        for (int x = 0; x < _a.width(); ++x) {
            const QRgb a = _a.pixel(x, y);
            const QRgb b = _b.pixel(x, y);
            const int iBy = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
            if (iBy == 0)
                continue;
            ++iPixels;
            iMost = std::max(iMost, iBy);
            area |= QRect(x, y, 1, 1);
        }
    return QString("%1 pixels in (%2,%3 %4x%5), by %6 at most")
        .arg(iPixels)
        .arg(area.x())
        .arg(area.y())
        .arg(area.width())
        .arg(area.height())
        .arg(iMost);
}

// Whether two frames differ in no more than _iPerMille of a thousand pixels, and each of those
// by no more than _iSteps in any channel; says where they differ otherwise.
bool sameFrames(const QImage &_direct, const QImage &_other, const int &_iPerMille,
                const int &_iSteps, const int &_iTick, const char *_pWhat)
{
    const bool bSameSize = _direct.size() == _other.size();
    int iPixels = 0;
    int iMost = 0;
    for (int y = 0; bSameSize && y < _direct.height(); ++y)
        for (int x = 0; x < _direct.width(); ++x) {
            const QRgb a = _direct.pixel(x, y);
            const QRgb b = _other.pixel(x, y);
            const int iBy = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b))});
            iPixels += iBy > 0 ? 1 : 0;
            iMost = std::max(iMost, iBy);
        }
    if (bSameSize && iPixels * 1000 <= _iPerMille * _direct.width() * _direct.height() &&
        iMost <= _iSteps)
        return true;
    const QString sName = QString("directframes-%1-%2").arg(_iTick).arg(_pWhat);
    Screenshot::save(_direct, sName + "-direct");
    Screenshot::save(_other, sName + "-other");
    qWarning("tick %d, %s: %s", _iTick, _pWhat, qPrintable(difference(_direct, _other)));
    return false;
}

struct Run {
    // Per tick: whether it drew, the window's pixels as the X server holds them, the last
    // frame as drawn, and whether that went straight to the window.
    QVector<bool> vecDrawn;
    QVector<QImage> vecFrames;
    QVector<QImage> vecRendered;
    QVector<bool> vecDirect;
    // Whether the change was made and Qt dealt with it.
    bool bActionDone = false;
};

using Setup = std::function<void(QtBook &)>;
// Done to the shown window instead of one of the ticks; true once Qt has dealt with it.
using Action = std::function<bool(QtBook &)>;

const QRect kGeometry(0, 0, 320, 240);

Run runTicks(const bool &_bDirect, const Setup &_setup, const int &_iActionAt,
             const Action &_action, const int &_iTicks, XHarness &_x)
{
    Run run;
    TickedBook book(_bDirect);
    _setup(book);
    if (!showAt(book, kGeometry))
        return run;
    for (int i = 0; i < _iTicks; ++i) {
        // The frame that Qt draws at once for the change, if any, is the tick's.
        QSignalSpy spyDrawn(&book, SIGNAL(drawEvent()));
        if (i == _iActionAt)
            run.bActionDone = _action(book);
        else
            book.tick();
        run.vecDrawn << !spyDrawn.isEmpty();
        run.vecFrames << _x.grabScreen(book.geometry()).convertToFormat(QImage::Format_RGB32);
        run.vecRendered << book.rendered();
        run.vecDirect << book.wasDirect();
    }
    alignFrameCount(book);
    return run;
}

bool resize(QtBook &_book)
{
    QSignalSpy spyDrawn(&_book, SIGNAL(drawEvent()));
    _book.resize(400, 300);
    if (!spyDrawn.wait(kPaintWaitMs))
        return false;
    QCoreApplication::processEvents();
    QGuiApplication::sync();
    return true;
}

bool hideAndShow(QtBook &_book)
{
    _book.hide();
    QCoreApplication::processEvents();
    return showAt(_book, kGeometry);
}

// Counts the exposes that a window is sent.
class ExposeCounter : public QObject
{
public:
    explicit ExposeCounter(QWindow &_window) { _window.installEventFilter(this); }
    int exposes() const { return iExposes; }

protected:
    bool eventFilter(QObject *, QEvent *_pEvent) override
    {
        iExposes += _pEvent->type() == QEvent::Expose ? 1 : 0;
        return false;
    }

private:
    int iExposes = 0;
};

// Lays a red window of the book's size over it and takes it away again: the X server keeps
// nothing of what it hid, and asks the book's window for all of it. Then one tick, which
// draws the frame anew where frames went straight since Qt's last paint.
bool coverAndUncover(QtBook &_book, XHarness &_x)
{
    ExposeCounter counter(*_book.windowHandle());
    QImage imageRed(_book.size(), QImage::Format_RGB32);
    imageRed.fill(Qt::red);
    const xcb_window_t cover = _x.createHost(_book.geometry(), 0xff0000);
    const bool bCovered =
        _x.grabScreen(_book.geometry()).convertToFormat(QImage::Format_RGB32) == imageRed;
    _x.destroyWindow(cover);
    const bool bExposed =
        QTest::qWaitFor([&counter] { return counter.exposes() > 0; }, kPaintWaitMs);
    QCoreApplication::processEvents();
    QSignalSpy spyDrawn(&_book, SIGNAL(drawEvent()));
    tick(_book);
    // Through Qt's path the frame comes with the window's next update.
    if (_book.hasDirectFrames() && spyDrawn.isEmpty())
        spyDrawn.wait(kPaintWaitMs);
    QCoreApplication::processEvents();
    QGuiApplication::sync();
    return bCovered && bExposed;
}

// The frames that one tick of a shown view drew: whether it drew any, how many went straight
// to its window and how many through Qt's composition, and the last of them as drawn.
struct TickFrames {
    bool bDrawn = false;
    int iDirect = 0;
    int iComposed = 0;
    QImage imageRendered;
};

// Shows _book's window by _show, its repaint timer stopped and its scene turning so that every
// tick draws, waits for Qt's first frame and gives it one tick.
TickFrames showAndTick(QtBook &_book, const std::function<void()> &_show)
{
    TickFrames frames;
    stopRepaintTimer(_book);
    _book.setTurning(true);
    auto *pReader = new FrameReader(_book);
    _show();
    const bool bShown =
        QTest::qWaitForWindowExposed(_book.window()) &&
        QTest::qWaitFor([pReader] { return pReader->composedFrames() > 0; }, kPaintWaitMs);
    QCoreApplication::processEvents();
    const int iDirectBefore = pReader->directFrames();
    const int iComposedBefore = pReader->composedFrames();
    // A frame that Qt paints may come later than the tick waits.
    frames.bDrawn =
        bShown && (tick(_book) || QTest::qWaitFor(
                                      [pReader, iComposedBefore] {
                                          return pReader->composedFrames() > iComposedBefore;
                                      },
                                      kPaintWaitMs));
    QCoreApplication::processEvents();
    QGuiApplication::sync();
    frames.iDirect = pReader->directFrames() - iDirectBefore;
    frames.iComposed = pReader->composedFrames() - iComposedBefore;
    frames.imageRendered = pReader->rendered();
    delete pReader;
    return frames;
}

// Whether a tick of _book, shown by _show, draws its frame straight in its window and nowhere
// else, and the window, at _area on the screen, then shows exactly that frame.
bool drawsDirect(QtBook &_book, const QRect &_area, const std::function<void()> &_show,
                 XHarness &_x)
{
    const TickFrames frames = showAndTick(_book, _show);
    if (!frames.bDrawn || frames.iDirect == 0 || frames.iComposed > 0) {
        qWarning("%s: drawn %d, %d frames straight, %d through Qt", _book.metaObject()->className(),
                 int(frames.bDrawn), frames.iDirect, frames.iComposed);
        return false;
    }
    const QImage shown = _x.grabScreen(_area).convertToFormat(QImage::Format_RGB32);
    return sameFrames(shown, frames.imageRendered, 0, 0, 0, _book.metaObject()->className());
}

} // namespace

Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Action)

class TestDirectFrames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void framesMatchComposition_data();
    void framesMatchComposition();
    void hideAndShowKeepOneSet();
    void windowsThatDrawDirect();

private:
    XHarness x;
};

void TestDirectFrames::initTestCase()
{
    QVERIFY(x.isValid());
}

void TestDirectFrames::framesMatchComposition_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("iActionAt");
    QTest::addColumn<Action>("action");
    QTest::addColumn<int>("iTicks");
    QTest::addColumn<bool>("bStillTicks");
    QTest::addColumn<int>("iSteps");
    const Setup plain = [](QtBook &) {};
    const Action none = [](QtBook &) { return false; };
    // A turn, its ten flip frames and the rest after them, at the shortest time per turn.
    const int iTurn = SaverSettings::kMinSecondsPerTurn * 25;
    const int iFlip = iTurn + 15;
    // Drawn into the window's pixel format (BGRX on X11) instead of the widget's framebuffer
    // object (RGBA), llvmpipe rounds an odd filtered texel by one step. In stereo one pixel on
    // a number's edge comes out 26 steps apart in red, the first pass's channel.
    QTest::newRow("flip") << plain << -1 << none << iFlip << true << 1;
    QTest::newRow("stereo flip") << Setup([](QtBook &_book) { _book.setStereo(true); }) << -1
                                 << none << iFlip << true << 26;
    QTest::newRow("turning scene")
        << Setup([](QtBook &_book) { _book.setTurning(true); }) << -1 << none << 30 << false << 1;
    QTest::newRow("resized mid-flip") << plain << iTurn + 4 << Action(resize) << iFlip << true << 1;
    QTest::newRow("shown again mid-flip")
        << plain << iTurn + 4 << Action(hideAndShow) << iFlip << true << 1;
    // At rest after the flip, where the frame of the last paint through Qt is another.
    const Action coverBook = [this](QtBook &_book) { return coverAndUncover(_book, x); };
    QTest::newRow("exposed after the flip")
        << plain << iTurn + 13 << coverBook << iFlip << true << 1;
}

void TestDirectFrames::framesMatchComposition()
{
    QFETCH(Setup, setup);
    QFETCH(int, iActionAt);
    QFETCH(Action, action);
    QFETCH(int, iTicks);
    QFETCH(bool, bStillTicks);
    QFETCH(int, iSteps);
    const Run composed = runTicks(false, setup, iActionAt, action, iTicks, x);
    const Run direct = runTicks(true, setup, iActionAt, action, iTicks, x);
    QCOMPARE(direct.vecFrames.size(), iTicks);
    QCOMPARE(composed.vecFrames.size(), iTicks);
    QCOMPARE(composed.bActionDone, iActionAt >= 0);
    QCOMPARE(direct.bActionDone, iActionAt >= 0);
    // Still ticks draw nothing either way, and the same ones. At an expose Qt's composition
    // shows its framebuffer object again, which frames drawn in the window leave behind, so
    // there the direct run may draw a frame where the other does not.
    QVector<bool> vecDrawn = direct.vecDrawn;
    if (iActionAt >= 0) {
        QVERIFY(direct.vecDrawn[iActionAt] || !composed.vecDrawn[iActionAt]);
        vecDrawn[iActionAt] = composed.vecDrawn[iActionAt];
    }
    QCOMPARE(vecDrawn, composed.vecDrawn);
    QCOMPARE(direct.vecDrawn.contains(false), bStillTicks);
    int iChanges = 0;
    for (int i = 0; i < iTicks; ++i) {
        // Every frame that a tick draws goes straight to the window, but for the change's own,
        // which Qt's path paints; none of the other run's does.
        if (direct.vecDrawn[i] && i != iActionAt)
            QVERIFY2(direct.vecDirect[i], qPrintable(QString("tick %1 went through Qt").arg(i)));
        QVERIFY2(!composed.vecDirect[i], qPrintable(QString("tick %1 went straight").arg(i)));
        // The same frame is drawn either way, but for llvmpipe's rounding in a few pixels.
        QVERIFY(sameFrames(direct.vecRendered[i], composed.vecRendered[i], 1, iSteps, i, "drawn"));
        // The window shows exactly what was drawn in it.
        if (direct.vecDirect[i])
            QVERIFY(sameFrames(direct.vecFrames[i], direct.vecRendered[i], 0, 0, i, "shown"));
        // What Qt's composition shows is what the widget drew, so the same holds on screen.
        QVERIFY(sameFrames(direct.vecFrames[i], composed.vecFrames[i], 1, iSteps, i, "composed"));
        iChanges += (i > 0 && direct.vecFrames[i] != direct.vecFrames[i - 1]) ? 1 : 0;
    }
    // The flip was on screen, not one frame shown throughout.
    QVERIFY2(iChanges >= 8, qPrintable(QString("%1 changes of frame").arg(iChanges)));
    Screenshot::save(direct.vecFrames[iTicks - 10],
                     QString("directframes-%1").arg(QTest::currentDataTag()).replace(' ', '-'));
}

void TestDirectFrames::hideAndShowKeepOneSet()
{
    TickedBook book(true);
    // Every tick draws.
    book.setTurning(true);
    QVERIFY(showAt(book, kGeometry));
    for (int i = 0; i < 3; ++i)
        QVERIFY(book.tick());
    QVERIFY(book.wasDirect());
    QVERIFY(book.drewInOwnContext());
    QOpenGLContext *const pContext = book.context();
    // No turn comes in these frames: the pages, and so the textures, stay those of the first show.
    const int iTextures = liveTextures(book);
    QVERIFY(iTextures > 0);
    for (int iCycle = 0; iCycle < 5; ++iCycle) {
        QVERIFY(hideAndShow(book));
        for (int i = 0; i < 3; ++i)
            QVERIFY(book.tick());
        QVERIFY(book.wasDirect());
        // One context throughout, the view's, and the textures of one book.
        QCOMPARE(book.context(), pContext);
        QVERIFY(book.drewInOwnContext());
        QCOMPARE(ownContexts(book), 0);
        QCOMPARE(liveTextures(book), iTextures);
    }
    alignFrameCount(book);
}

void TestDirectFrames::windowsThatDrawDirect()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    Pavona1F saver;
    QVERIFY(saver.hasDirectFrames());
    const auto showSaver = [&saver, &screen] {
        saver.setGeometry(screen);
        saver.showFullScreen();
    };
    QVERIFY(drawsDirect(saver, screen, showSaver, x));
    saver.hide();
    // Another screen's book, here on the same screen.
    ScreenCoverBook cover(QGuiApplication::primaryScreen(), saver, saver.saverSettings(), 2);
    QVERIFY(cover.hasDirectFrames());
    const auto showCover = [&cover] { cover.showFullScreen(); };
    QVERIFY(drawsDirect(cover, screen, showCover, x));
    cover.hide();
    const QRect rectHost(0, 0, 200, 150);
    const xcb_window_t host = x.createHost(rectHost);
    Pavona2F preview(host);
    QVERIFY(preview.isInHost());
    QVERIFY(preview.hasDirectFrames());
    const auto showPreview = [&preview] { preview.show(); };
    QVERIFY(drawsDirect(preview, rectHost, showPreview, x));
    // The dialog's preview lies under labels that only Qt's composition keeps on top.
    Pavona3F dialog;
    QtBook *pBook = dialog.findChild<QtBook *>();
    QVERIFY(pBook);
    QVERIFY(!pBook->hasDirectFrames());
    const auto showDialog = [&dialog] { dialog.show(); };
    const TickFrames frames = showAndTick(*pBook, showDialog);
    QVERIFY(frames.bDrawn);
    QCOMPARE(frames.iDirect, 0);
    QVERIFY(frames.iComposed > 0);
    x.destroyWindow(host);
}

QTEST_MAIN(TestDirectFrames)
#include "tst_directframes.moc"
