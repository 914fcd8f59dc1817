// The full-screen saver on a desktop of several monitors. Xvfb gives several monitors as
// several X screens, which Qt shows as separate screens; with Xinerama (and no RandR) it
// gives heads that all start at the origin, which Qt shows as screens of one desktop that
// mirror each other.
#include "BookProbe.h"
#include "PictureFixtures.h"
#include "RunsAlone.h"
#include "SaverProcess.h"
#include "Screenshot.h"
#include "XHarness.h"
#include "XvfbServer.h"
#include "app/ScreenCoverSet.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace
{

const QByteArray kSaverState = "_PAVONA_SCREENSAVER_RUNNING";
// What the desktop shows before the saver starts; the book draws no such green.
constexpr QRgb kDesktop = 0x20e040;
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xffffff;
constexpr uint32_t kKeysymA = 0x61;
constexpr int kShowTimeout = 20000;
// A large picture decoded while other work loads the machine.
constexpr int kPictureTimeout = 60000;

// How many pixels of each of the given colours the image has, in one pass.
QVector<int> countPixels(const QImage &_image, const QVector<QRgb> &_vecColours)
{
    QVector<int> vecCounts(_vecColours.size(), 0);
    for (int y = 0; y < _image.height(); ++y) {
        const QRgb *pLine = reinterpret_cast<const QRgb *>(_image.constScanLine(y));
        for (int x = 0; x < _image.width(); ++x) {
            const int iIndex = _vecColours.indexOf(pLine[x] & 0xffffff);
            if (iIndex >= 0)
                ++vecCounts[iIndex];
        }
    }
    return vecCounts;
}

bool isAll(const QImage &_image, const QRgb &_rgb)
{
    return !_image.isNull() &&
           countPixels(_image, {_rgb}).at(0) == _image.width() * _image.height();
}

// The book on black: white pages, and nothing of the desktop left.
bool showsBook(const QImage &_image)
{
    const QVector<int> vecCounts = countPixels(_image, {kDesktop, kWhite, kBlack});
    return !_image.isNull() && vecCounts.at(0) == 0 && vecCounts.at(1) > 0 && vecCounts.at(2) > 0;
}

// Polls until _check holds or the time is up. Unlike QTRY_VERIFY it counts real time, which
// matters as every look at the screens takes a while on a busy machine.
template <typename Check> bool waitFor(const Check &_check, const int &_iTimeoutMs = kShowTimeout)
{
    const QDeadlineTimer deadline(_iTimeoutMs);
    while (!_check()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(100);
    }
    return true;
}

// Our X connection reads the display and X screen from DISPLAY.
std::unique_ptr<XHarness> harnessOn(const QByteArray &_sDisplay)
{
    qputenv("DISPLAY", _sDisplay);
    return std::make_unique<XHarness>();
}

// A private X server whose every X screen shows a green desktop window, and the test's
// connection to each X screen. The saver started afterwards runs on this server.
class Desktop
{
public:
    Desktop(const QStringList &_listSizes, const QStringList &_listExtra, const int &_iXScreens)
        : server(_listSizes, _listExtra)
    {
        for (int i = 0; server.isRunning() && i < _iXScreens; ++i) {
            vecScreens.push_back(harnessOn(server.display(i)));
            XHarness &x = *vecScreens.back();
            x.createHost(QRect(QPoint(0, 0), x.screenSize()), kDesktop);
        }
        qputenv("DISPLAY", server.display());
    }

    bool isValid() const
    {
        return server.isRunning() && !vecScreens.empty() && vecScreens.front()->isValid();
    }
    int count() const { return int(vecScreens.size()); }
    XHarness &screen(const int &_iScreen) { return *vecScreens.at(size_t(_iScreen)); }

private:
    XvfbServer server;
    std::vector<std::unique_ptr<XHarness>> vecScreens;
};

// Screen 0 shows the book, every other X screen is black.
bool showsSaver(Desktop &_desktop)
{
    if (!showsBook(_desktop.screen(0).grabScreen()))
        return false;
    for (int i = 1; i < _desktop.count(); ++i)
        if (!isAll(_desktop.screen(i).grabScreen(), kBlack))
            return false;
    return true;
}

// Every X screen shows a book of its own.
bool showsBooks(Desktop &_desktop)
{
    for (int i = 0; i < _desktop.count(); ++i)
        if (!showsBook(_desktop.screen(i).grabScreen()))
            return false;
    return true;
}

// What the saver shows with AllScreens set as given.
bool showsAsSet(Desktop &_desktop, const bool &_bAllScreens)
{
    return _bAllScreens ? showsBooks(_desktop) : showsSaver(_desktop);
}

// The screens side by side, for a person to look at.
QImage besideEachOther(Desktop &_desktop)
{
    std::vector<QImage> vecGrabs;
    QSize size;
    for (int i = 0; i < _desktop.count(); ++i) {
        vecGrabs.push_back(_desktop.screen(i).grabScreen());
        size = QSize(size.width() + vecGrabs.back().width() + (i > 0 ? 8 : 0),
                     qMax(size.height(), vecGrabs.back().height()));
    }
    QImage all(size, QImage::Format_RGB32);
    all.fill(Qt::darkGray);
    QPainter painter(&all);
    int iX = 0;
    for (const QImage &grab : vecGrabs) {
        painter.drawImage(iX, 0, grab);
        iX += grab.width() + 8;
    }
    return all;
}

// The settings file beside the saver's copy of the program.
void writeSettings(SaverProcess &_saver, const QByteArray &_sGeneral)
{
    QFile file(_saver.folder() + "/Pavona.ini");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\n" + _sGeneral);
}

// Picture colours by page: page p shows kPageColours[p], none of them white or the desktop's.
const QVector<QColor> kPageColours{Qt::red,     Qt::blue, Qt::yellow,
                                   Qt::magenta, Qt::cyan, QColor(255, 128, 0)};

// A folder of one-colour pictures, one for each of kPageColours, in page order.
QString writeColourFolder(const QTemporaryDir &_dir)
{
    for (int i = 0; i < kPageColours.size(); ++i)
        PictureFixtures::writeSolid(_dir.filePath(QString("%1.png").arg(i)), QSize(100, 150),
                                    kPageColours.at(i));
    return _dir.path();
}

bool isNear(const QRgb &_rgb, const QColor &_color)
{
    return qAbs(qRed(_rgb) - _color.red()) < 8 && qAbs(qGreen(_rgb) - _color.green()) < 8 &&
           qAbs(qBlue(_rgb) - _color.blue()) < 8;
}

// The resting right-hand page of the book that fills the X screen shows _color.
bool showsRightPage(XHarness &_x, const QColor &_color)
{
    const QImage grab = _x.grabScreen();
    return !grab.isNull() && isNear(grab.pixel(BookProbe::pageSpot(grab.size(), true)), _color);
}

// The second X screen of this test's own server, showing the desktop.
std::unique_ptr<XHarness> secondScreenDesktop()
{
    const QByteArray sDisplay = qgetenv("DISPLAY");
    std::unique_ptr<XHarness> pOther = harnessOn(sDisplay + ".1");
    qputenv("DISPLAY", sDisplay);
    if (pOther->isValid())
        pOther->createHost(QRect(QPoint(0, 0), pOther->screenSize()), kDesktop);
    return pOther;
}

void moveOn(XHarness &_x, const int &_iMoves)
{
    // One at a time: Qt merges moves that queue up while a frame is drawn.
    for (int i = 0; i < _iMoves; ++i) {
        _x.movePointer(QPoint(100 + 13 * i, 80 + 7 * i));
        QTest::qWait(200);
    }
}

void expectNormalEnd(SaverProcess &_saver, XHarness &_x)
{
    QVERIFY2(_saver.waitForExit(), _saver.standardError().constData());
    QCOMPARE(_saver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(_saver.exitCode(), 0);
    QVERIFY(!_x.rootHasProperty(kSaverState));
    QCOMPARE(_saver.standardError(), QByteArray());
}

const QStringList kTwoMonitors{"800x600x24", "640x480x24"};

// Input as a user gives it on one screen.
using UserInput = std::function<void(XHarness &)>;

UserInput key()
{
    return [](XHarness &_x) { _x.pressKey(kKeysymA); };
}

UserInput button(const uint8_t &_iButton)
{
    return [_iButton](XHarness &_x) { _x.clickButton(_iButton); };
}

UserInput wheel()
{
    return [](XHarness &_x) {
        _x.clickButton(4);
        _x.clickButton(5);
    };
}

UserInput nothing()
{
    return [](XHarness &) {};
}

// A picture of fine upright stripes, black and white, as many pairs across as kStripePairs.
constexpr int kStripePairs = 300;
const QSize kStripesSize(2400, 3600);

bool writeStripes(const QString &_sPath)
{
    QImage image(kStripesSize, QImage::Format_RGB32);
    const int iPeriod = kStripesSize.width() / kStripePairs;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb rgb = (x % iPeriod) < iPeriod / 2 ? kBlack : kWhite;
        for (int y = 0; y < image.height(); ++y)
            image.setPixel(x, y, rgb);
    }
    return image.save(_sPath);
}

// The grey levels of the middle rows of _page.
std::vector<std::vector<int>> middleRows(const QImage &_page, const int &_iRows)
{
    std::vector<std::vector<int>> vRows;
    for (int y = (_page.height() - _iRows) / 2; int(vRows.size()) < _iRows; ++y) {
        std::vector<int> vRow;
        for (int x = 0; x < _page.width(); ++x)
            vRow.push_back(qGray(_page.pixel(x, y)));
        vRows.push_back(vRow);
    }
    return vRows;
}

// How often a row goes from dark to light or back: from under a quarter of white to over
// three quarters or the other way, so that a grey edge wavering about the middle counts once.
int edgesAcross(const std::vector<int> &_vRow)
{
    int iEdges = 0;
    int iSide = -1;
    for (const int iGrey : _vRow) {
        const int iNow = iGrey < 64 ? 0 : iGrey > 191 ? 1 : iSide;
        iEdges += iSide >= 0 && iNow != iSide;
        iSide = iNow;
    }
    return iEdges;
}

// The mean distance of a row's grey levels from their mean: 127.5 for pure black and white.
double contrastOf(const std::vector<int> &_vRow)
{
    double dMean = 0.0;
    for (const int iGrey : _vRow)
        dMean += iGrey;
    dMean /= double(_vRow.size());
    double dDeviation = 0.0;
    for (const int iGrey : _vRow)
        dDeviation += qAbs(iGrey - dMean);
    return dDeviation / double(_vRow.size());
}

// The right-hand page of the full-screen saver on one monitor of _sScreen that shows the
// stripes, once it rests with its picture; null if it never does.
QImage restingStripes(const QString &_sScreen)
{
    const QTemporaryDir dirPictures;
    if (!writeStripes(dirPictures.filePath("stripes.png")))
        return QImage();
    Desktop desktop({_sScreen}, {}, 1);
    if (!desktop.isValid())
        return QImage();
    SaverProcess saver;
    saver.setVariable("XSCREENSAVER_WINDOW", QString());
    saver.start({"--root", "--folder", dirPictures.path()});
    XHarness &x = desktop.screen(0);
    const QRect rectPage = BookProbe::pageRect(x.screenSize(), true);
    // Twice the same, with the stripes in: neither a numbered page nor a flip.
    QImage page;
    QImage pageBefore;
    const bool bShown = waitFor(
        [&] {
            pageBefore = page;
            page = x.grabScreen(rectPage);
            // Half black, half white: a grey neither the desktop nor a numbered page shows.
            const QColor mean(
                page.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0));
            return page == pageBefore && mean.hslSaturation() < 20 &&
                   qAbs(mean.lightness() - 128) < 40;
        },
        kPictureTimeout);
    if (!bShown)
        Screenshot::save(page, "screens-no-stripes-" + _sScreen);
    x.pressKey(kKeysymA);
    saver.waitForExit();
    return bShown ? page : QImage();
}

} // namespace

Q_DECLARE_METATYPE(UserInput)

class TestScreens : public QObject
{
    Q_OBJECT

private slots:
    void everyScreenCovered_data();
    void everyScreenCovered();
    void inputOnCoverEnds_data();
    void inputOnCoverEnds();
    void screenComesAndGoes();
    void primaryScreenFollowed();
    void bookOnEveryScreen_data();
    void bookOnEveryScreen();
    void mirrorGetsNoBook();
    void booksTurnOnTheirOwnFrames_data();
    void booksTurnOnTheirOwnFrames();
    void bookComesAndGoes();
    void booksFollowPrimaryScreen();
    void pagesSharpOnLargeScreen_data();
    void pagesSharpOnLargeScreen();
    void pagesUnchangedOnSmallScreen_data();
    void pagesUnchangedOnSmallScreen();
};

void TestScreens::everyScreenCovered_data()
{
    QTest::addColumn<QStringList>("listSizes");
    QTest::addColumn<QStringList>("listExtra");
    QTest::addColumn<int>("iXScreens");
    QTest::addColumn<QStringList>("listArguments");
    const QStringList listSaver{"/s"};
    QTest::newRow("one monitor") << QStringList{"1024x768x24"} << QStringList() << 1 << listSaver;
    QTest::newRow("two monitors") << kTwoMonitors << QStringList() << 2 << listSaver;
    QTest::newRow("three monitors") << QStringList{"1024x768x24", "640x480x24", "800x600x24"}
                                    << QStringList() << 3 << listSaver;
    // Two heads over the same corner of one desktop: both show the book, none is covered.
    QTest::newRow("mirrored heads")
        << kTwoMonitors << QStringList{"+xinerama", "-extension", "RANDR"} << 1 << listSaver;
    // A daemon that names no window of its own gets the same full-screen saver.
    QTest::newRow("--root without a window variable, two monitors")
        << kTwoMonitors << QStringList() << 2 << QStringList{"--root"};
    QTest::newRow("-root --folder without a window variable, two monitors")
        << kTwoMonitors << QStringList() << 2 << QStringList{"-root", "--folder", "/nonexistent"};
}

void TestScreens::everyScreenCovered()
{
    QFETCH(QStringList, listSizes);
    QFETCH(QStringList, listExtra);
    QFETCH(int, iXScreens);
    QFETCH(QStringList, listArguments);
    Desktop desktop(listSizes, listExtra, iXScreens);
    QVERIFY(desktop.isValid());
    SaverProcess saver;
    saver.setVariable("XSCREENSAVER_WINDOW", QString());
    saver.start(listArguments);
    QVERIFY(waitFor([&] { return showsSaver(desktop); }));

    const QString sRow = QString(QTest::currentDataTag()).replace(' ', '-');
    for (int i = 0; i < desktop.count(); ++i) {
        XHarness &x = desktop.screen(i);
        Screenshot::save(x.grabScreen(), QString("screens-%1-%2").arg(sRow).arg(i));
        QCOMPARE(x.geometry(x.topLevelOf(saver.pid())), QRect(QPoint(0, 0), x.screenSize()));
    }
    QVERIFY(desktop.screen(0).rootHasProperty(kSaverState));
    desktop.screen(0).pressKey(kKeysymA);
    expectNormalEnd(saver, desktop.screen(0));
    // Once the saver is gone the desktop shows again.
    XHarness &last = desktop.screen(desktop.count() - 1);
    QVERIFY(waitFor([&] { return isAll(last.grabScreen(), kDesktop); }));
}

void TestScreens::inputOnCoverEnds_data()
{
    QTest::addColumn<int>("iBookMoves");
    QTest::addColumn<int>("iCoverMoves");
    // Given on the cover after the moves.
    QTest::addColumn<UserInput>("then");
    QTest::addColumn<bool>("bEnds");
    // Whether the second screen shows a book of its own instead of black.
    QTest::addColumn<bool>("bAllScreens");
    QTest::newRow("key") << 0 << 1 << key() << true << false;
    QTest::newRow("left button") << 0 << 1 << button(1) << true << false;
    QTest::newRow("right button") << 0 << 1 << button(3) << true << false;
    QTest::newRow("wheel") << 0 << 1 << wheel() << false << false;
    QTest::newRow("eleven moves on both screens") << 5 << 6 << nothing() << false << false;
    QTest::newRow("twelve moves on both screens") << 6 << 6 << nothing() << true << false;
    QTest::newRow("key on the second book") << 0 << 1 << key() << true << true;
    QTest::newRow("left button on the second book") << 0 << 1 << button(1) << true << true;
    QTest::newRow("wheel on the second book") << 0 << 1 << wheel() << false << true;
    QTest::newRow("eleven moves on both books") << 5 << 6 << nothing() << false << true;
    QTest::newRow("twelve moves on both books") << 6 << 6 << nothing() << true << true;
}

void TestScreens::inputOnCoverEnds()
{
    QFETCH(int, iBookMoves);
    QFETCH(int, iCoverMoves);
    QFETCH(UserInput, then);
    QFETCH(bool, bEnds);
    QFETCH(bool, bAllScreens);
    Desktop desktop(kTwoMonitors, {}, 2);
    QVERIFY(desktop.isValid());
    XHarness &book = desktop.screen(0);
    XHarness &cover = desktop.screen(1);
    SaverProcess saver;
    writeSettings(saver, bAllScreens ? "AllScreens=true\n" : "AllScreens=false\n");
    saver.start({"/s"});
    QVERIFY(waitFor([&] { return showsAsSet(desktop, bAllScreens); }));

    moveOn(book, iBookMoves);
    moveOn(cover, iCoverMoves);
    then(cover);
    if (!bEnds) {
        QVERIFY(!saver.waitForExit(1500));
        QVERIFY(showsAsSet(desktop, bAllScreens));
        cover.pressKey(kKeysymA);
    }
    expectNormalEnd(saver, book);
}

// Qt reports no monitor coming or going on Xvfb's X screens, so the test gives the screen
// signals that Qt gives on a real desktop, with a real screen of this server.
void TestScreens::screenComesAndGoes()
{
    PAVONA_RUNS_ALONE("on a server of two X screens");
    const QList<QScreen *> listScreens = QGuiApplication::screens();
    QCOMPARE(listScreens.size(), 2);
    const std::unique_ptr<XHarness> pOther = secondScreenDesktop();
    QVERIFY(pOther->isValid());
    QWidget saver;
    {
        const ScreenCoverSet covers(saver);
        QVERIFY(waitFor([&] { return isAll(pOther->grabScreen(), kBlack); }));
        emit qApp->screenRemoved(listScreens.at(1));
        QVERIFY(waitFor([&] { return isAll(pOther->grabScreen(), kDesktop); }));
        emit qApp->screenAdded(listScreens.at(1));
        QVERIFY(waitFor([&] { return isAll(pOther->grabScreen(), kBlack); }));
        Screenshot::save(pOther->grabScreen(), "screens-added-again");
        // The saver's own screen gets no cover.
        emit qApp->screenAdded(listScreens.at(0));
        int iShown = 0;
        for (const QWidget *pWindow : QApplication::topLevelWidgets())
            iShown += pWindow->isVisible();
        QCOMPARE(iShown, 1);
    }
    QVERIFY(waitFor([&] { return isAll(pOther->grabScreen(), kDesktop); }));
}

// The user makes another monitor the primary one while the saver runs: the book goes there,
// that monitor loses its cover and the one the book left gets one. As above, the test gives
// the signal that Qt gives on a real desktop.
void TestScreens::primaryScreenFollowed()
{
    PAVONA_RUNS_ALONE("on a server of two X screens");
    const QList<QScreen *> listScreens = QGuiApplication::screens();
    QCOMPARE(listScreens.size(), 2);
    const QByteArray sDisplay = qgetenv("DISPLAY");
    std::vector<std::unique_ptr<XHarness>> vecX;
    vecX.push_back(harnessOn(sDisplay + ".0"));
    vecX.push_back(harnessOn(sDisplay + ".1"));
    qputenv("DISPLAY", sDisplay);
    for (const std::unique_ptr<XHarness> &pX : vecX) {
        QVERIFY(pX->isValid());
        pX->createHost(QRect(QPoint(0, 0), pX->screenSize()), kDesktop);
    }
    // The saver stands for the book: plain white, full screen on the primary screen.
    QWidget saver(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    saver.setStyleSheet("background: white");
    saver.setGeometry(listScreens.at(0)->geometry());
    saver.show();
    const auto shows = [&vecX](const QRgb &_rgb0, const QRgb &_rgb1) {
        return waitFor([&] {
            return isAll(vecX.at(0)->grabScreen(), _rgb0) && isAll(vecX.at(1)->grabScreen(), _rgb1);
        });
    };
    const ScreenCoverSet covers(saver);
    QVERIFY(shows(kWhite, kBlack));
    emit qApp->primaryScreenChanged(listScreens.at(1));
    QVERIFY2(shows(kBlack, kWhite), "the book did not follow the primary screen");
    Screenshot::save(vecX.at(0)->grabScreen(), "screens-primary-moved-0");
    Screenshot::save(vecX.at(1)->grabScreen(), "screens-primary-moved-1");
    QCOMPARE(saver.windowHandle()->screen(), listScreens.at(1));
    emit qApp->primaryScreenChanged(listScreens.at(0));
    QVERIFY(shows(kWhite, kBlack));
}

void TestScreens::bookOnEveryScreen_data()
{
    QTest::addColumn<QStringList>("listSizes");
    QTest::addColumn<QStringList>("listArguments");
    QTest::addColumn<bool>("bAllScreens");
    QTest::newRow("two monitors") << kTwoMonitors << QStringList{"/s"} << true;
    QTest::newRow("three monitors")
        << QStringList{"1024x768x24", "640x480x24", "800x600x24"} << QStringList{"/s"} << true;
    QTest::newRow("--root without a window variable, three monitors")
        << QStringList{"800x600x24", "1024x768x24", "640x480x24"} << QStringList{"--root"} << true;
    QTest::newRow("off, three monitors")
        << QStringList{"1024x768x24", "640x480x24", "800x600x24"} << QStringList{"/s"} << false;
}

// With AllScreens set each screen shows a book of its own, each two pages further on than the
// one before, so that each shows another picture; without, only the primary screen does.
void TestScreens::bookOnEveryScreen()
{
    QFETCH(QStringList, listSizes);
    QFETCH(QStringList, listArguments);
    QFETCH(bool, bAllScreens);
    Desktop desktop(listSizes, {}, listSizes.size());
    QVERIFY(desktop.isValid());
    const QTemporaryDir pictures;
    const QString sFolder = writeColourFolder(pictures);
    SaverProcess saver;
    writeSettings(saver, QByteArray("AllScreens=") + (bAllScreens ? "true" : "false") +
                             "\nFilePath=" + sFolder.toUtf8() + "\n");
    saver.setVariable("XSCREENSAVER_WINDOW", QString());
    saver.start(listArguments);
    QVERIFY2(waitFor([&] { return showsRightPage(desktop.screen(0), kPageColours.at(0)); }),
             "the primary screen shows no first picture");
    for (int i = 1; i < desktop.count(); ++i) {
        XHarness &x = desktop.screen(i);
        const bool bShown = bAllScreens
                                ? waitFor([&] { return showsRightPage(x, kPageColours.at(2 * i)); })
                                : waitFor([&] { return isAll(x.grabScreen(), kBlack); });
        QVERIFY2(bShown, qPrintable(QString("screen %1").arg(i)));
        QCOMPARE(x.topLevelsOf(saver.pid()).size(), 1);
        QCOMPARE(x.geometry(x.topLevelOf(saver.pid())), QRect(QPoint(0, 0), x.screenSize()));
    }
    const QString sRow = QString(QTest::currentDataTag()).replace(' ', '-');
    Screenshot::save(besideEachOther(desktop), "screens-books-" + sRow);
    desktop.screen(desktop.count() - 1).pressKey(kKeysymA);
    expectNormalEnd(saver, desktop.screen(0));
}

// Two heads over the same corner of one desktop: the second shows the first one's book, and
// gets no window of its own.
void TestScreens::mirrorGetsNoBook()
{
    Desktop desktop(kTwoMonitors, {"+xinerama", "-extension", "RANDR"}, 1);
    QVERIFY(desktop.isValid());
    XHarness &x = desktop.screen(0);
    SaverProcess saver;
    writeSettings(saver, "AllScreens=true\n");
    saver.start({"/s"});
    QVERIFY(waitFor([&] { return showsBook(x.grabScreen()); }));
    // Long enough for a second book to show.
    QTest::qWait(2000);
    Screenshot::save(x.grabScreen(), "screens-books-mirror");
    QVERIFY(showsBook(x.grabScreen()));
    // Pixels cannot tell: the saver's window would lie above a second book.
    QCOMPARE(x.topLevelsOf(saver.pid()).size(), 1);
    QCOMPARE(x.geometry(x.topLevelOf(saver.pid())), QRect(QPoint(0, 0), x.screenSize()));
    x.pressKey(kKeysymA);
    expectNormalEnd(saver, x);
}

void TestScreens::booksTurnOnTheirOwnFrames_data()
{
    QTest::addColumn<int>("iBooks");
    QTest::newRow("one book") << 1;
    QTest::newRow("two books") << 2;
    QTest::newRow("three books") << 3;
}

// Books that draw in turn each turn on their own hundredth frame, however many frames the
// others drew meanwhile; book k opens on page 2k.
void TestScreens::booksTurnOnTheirOwnFrames()
{
    QFETCH(int, iBooks);
    // Each book counts its own frames from 0.
    const int iTurn = QtBook::kFramesPerTurn;
    std::vector<std::unique_ptr<BookProbe>> vecBooks;
    for (int k = 0; k < iBooks; ++k) {
        vecBooks.push_back(std::make_unique<BookProbe>());
        vecBooks.back()->setStartPage(2 * k);
    }
    // Frame of each book -> the spread (left, right) of book k, as offsets from page 2k.
    constexpr int kNone = BookProbe::kEmpty;
    const QMap<int, QPair<int, int>> expected{
        {1, {kNone, 0}},         {iTurn - 1, {kNone, 0}}, {iTurn, {kNone, 0}},
        {iTurn + 1, {kNone, 0}}, {iTurn + 11, {1, 2}},    {iTurn + 100, {1, 2}},
        {iTurn + 111, {3, 4}},
    };
    for (int iFrame = 1; iFrame <= expected.lastKey(); ++iFrame)
        for (int k = 0; k < iBooks; ++k) {
            BookProbe &book = *vecBooks.at(size_t(k));
            const QImage frame = book.nextFrame();
            if (!expected.contains(iFrame))
                continue;
            const QPair<int, int> spread = expected.value(iFrame);
            const int iLeft = spread.first == kNone ? kNone : 2 * k + spread.first;
            const int iSeenLeft = book.recognisePage(frame, false, 12);
            const int iSeenRight = book.recognisePage(frame, true, 12);
            QVERIFY2(iSeenLeft == iLeft && iSeenRight == 2 * k + spread.second,
                     qPrintable(QString("book %1, frame %2: expected (%3, %4), seen (%5, %6)")
                                    .arg(k)
                                    .arg(iFrame)
                                    .arg(iLeft)
                                    .arg(2 * k + spread.second)
                                    .arg(iSeenLeft)
                                    .arg(iSeenRight)));
        }
}

// As for the black covers: the test gives the screen signals that Qt gives on a real desktop.
// A screen that comes gets a book; one that goes lets its book go.
void TestScreens::bookComesAndGoes()
{
    PAVONA_RUNS_ALONE("on a server of two X screens");
    const QList<QScreen *> listScreens = QGuiApplication::screens();
    QCOMPARE(listScreens.size(), 2);
    const std::unique_ptr<XHarness> pOther = secondScreenDesktop();
    QVERIFY(pOther->isValid());
    // The saver's book, full screen on the primary screen, as the program shows it.
    QtBook saver;
    saver.setGeometry(listScreens.at(0)->geometry());
    saver.show();
    const ScreenCoverSet books(saver, &saver);
    QCOMPARE(int(books.books().size()), 1);
    QVERIFY(waitFor([&] { return showsBook(pOther->grabScreen()); }));
    emit qApp->screenRemoved(listScreens.at(1));
    QVERIFY(books.books().empty());
    QVERIFY(waitFor([&] { return isAll(pOther->grabScreen(), kDesktop); }));
    emit qApp->screenAdded(listScreens.at(1));
    QCOMPARE(int(books.books().size()), 1);
    QVERIFY(waitFor([&] { return showsBook(pOther->grabScreen()); }));
    Screenshot::save(pOther->grabScreen(), "screens-book-added-again");
}

// Another monitor becomes the primary one: the saver's book goes there, that monitor's own
// book is let go, and the monitor the saver left gets a book of its own.
void TestScreens::booksFollowPrimaryScreen()
{
    PAVONA_RUNS_ALONE("on a server of two X screens");
    const QList<QScreen *> listScreens = QGuiApplication::screens();
    QCOMPARE(listScreens.size(), 2);
    const std::unique_ptr<XHarness> pFirst = harnessOn(qgetenv("DISPLAY"));
    const std::unique_ptr<XHarness> pOther = secondScreenDesktop();
    QVERIFY(pFirst->isValid() && pOther->isValid());
    QtBook saver;
    saver.setGeometry(listScreens.at(0)->geometry());
    saver.show();
    const ScreenCoverSet books(saver, &saver);
    const auto bookOn = [&books](QScreen *_pScreen) {
        return books.books().size() == 1 &&
               books.books().front()->windowHandle()->screen() == _pScreen;
    };
    QVERIFY(bookOn(listScreens.at(1)));
    emit qApp->primaryScreenChanged(listScreens.at(1));
    QCOMPARE(saver.windowHandle()->screen(), listScreens.at(1));
    QVERIFY(bookOn(listScreens.at(0)));
    // The screen the saver left shows its new book. What the saver's own view draws after
    // its move is not looked at: Xvfb's separate X screens share no OpenGL context with the
    // one it was made on, whereas monitors of one desktop are one X screen, where the window
    // only moves.
    QVERIFY(waitFor([&] { return showsBook(pFirst->grabScreen()); }));
    Screenshot::save(pFirst->grabScreen(), "screens-books-primary-moved-0");
    QVERIFY(!isAll(pOther->grabScreen(), kDesktop));
    emit qApp->primaryScreenChanged(listScreens.at(0));
    QCOMPARE(saver.windowHandle()->screen(), listScreens.at(0));
    QVERIFY(bookOn(listScreens.at(1)));
}

// A page as large on screen as its picture's fine stripes need shows them all, black and
// white; a page texture of the old fixed size showed a grey moire of fewer, paler stripes.
void TestScreens::pagesSharpOnLargeScreen_data()
{
    QTest::addColumn<QString>("sScreen");
    // The contrast of the stripes' row with pages of the old fixed size there.
    QTest::addColumn<double>("dContrastBefore");
    // Measured there with a page texture of 500 x 750: 397 edges where 597 were due.
    QTest::newRow("3840x2160") << QString("3840x2160x24") << 31.1;
}

void TestScreens::pagesSharpOnLargeScreen()
{
    QFETCH(QString, sScreen);
    QFETCH(double, dContrastBefore);
    const QImage page = restingStripes(sScreen);
    QVERIFY(!page.isNull());
    Screenshot::save(page, "screens-sharp-" + sScreen);
    // The page lies 1.5 units wide across a view of 5; the probe's rectangle is 6 pixels
    // narrower.
    const int iScreenWidth = sScreen.section('x', 0, 0).toInt();
    const double dEdges = 2.0 * kStripePairs * page.width() / (0.3 * iScreenWidth);
    for (const std::vector<int> &vRow : middleRows(page, 5)) {
        const int iEdges = edgesAcross(vRow);
        const double dContrast = contrastOf(vRow);
        qInfo("edges %d of %.0f, contrast %.1f", iEdges, dEdges, dContrast);
        QVERIFY2(qAbs(iEdges - dEdges) < 0.03 * dEdges, qPrintable(QString::number(iEdges)));
        QVERIFY2(dContrast >= 2.0 * dContrastBefore, qPrintable(QString::number(dContrast)));
    }
}

// Where a page covers fewer than 750 pixels of height its texture is 500 x 750: the same
// pixels on screen as a book of that fixed page size shows.
void TestScreens::pagesUnchangedOnSmallScreen_data()
{
    QTest::addColumn<QString>("sScreen");
    QTest::addColumn<QByteArray>("sChecksum");
    // Measured there with a page texture of 500 x 750.
    QTest::newRow("1280x1024") << QString("1280x1024x24")
                               << QByteArray("e7472a08b34735991cbfd7d3c93c2770");
}

void TestScreens::pagesUnchangedOnSmallScreen()
{
    QFETCH(QString, sScreen);
    QFETCH(QByteArray, sChecksum);
    const QImage page = restingStripes(sScreen).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!page.isNull());
    Screenshot::save(page, "screens-unchanged-" + sScreen);
    QCryptographicHash hash(QCryptographicHash::Md5);
    for (int y = 0; y < page.height(); ++y)
        hash.addData(reinterpret_cast<const char *>(page.constScanLine(y)), 4 * page.width());
    QCOMPARE(hash.result().toHex(), sChecksum);
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
