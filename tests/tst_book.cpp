#include "BookProbe.h"
#include "FolderPages.h"
#include "MessageLog.h"
#include "PageInk.h"
#include "PictureFixtures.h"
#include "RunsAlone.h"
#include "Screenshot.h"

#include <QDir>
#include <QImageReader>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

constexpr int kEmpty = BookProbe::kEmpty;

struct Spread {
    int iLeft;
    int iRight;
};

// Draws _iFrames frames or a few more, _iWaitMs apart, and gives those of the flips, _vecMoved,
// and the first of each flip: a flip moves on ten frames in a row after the frame that prepared
// its turn. A picture that arrives while the book rests changes one frame alone; that is no
// flip.
QVector<int> turnsSeen(BookProbe &_book, const int &_iFrames, QVector<int> &_vecMoved,
                       const int &_iWaitMs = 0)
{
    QVector<int> vecChanged;
    QImage previous = _book.nextFrame();
    // A flip under way at the end is seen to its end.
    for (int iFrame = 2;
         iFrame <= _iFrames || (!vecChanged.isEmpty() && vecChanged.last() == iFrame - 1);
         ++iFrame) {
        if (_iWaitMs > 0)
            QTest::qWait(_iWaitMs);
        const QImage frame = _book.nextFrame();
        if (frame != previous)
            vecChanged.append(iFrame);
        previous = frame;
    }
    for (const int iFrame : vecChanged)
        if (vecChanged.contains(iFrame - 1) || vecChanged.contains(iFrame + 1))
            _vecMoved.append(iFrame);
    QVector<int> vecTurns;
    for (int i = 0; i < _vecMoved.size(); ++i)
        if (i == 0 || _vecMoved.at(i) > _vecMoved.at(i - 1) + 10)
            vecTurns.append(_vecMoved.at(i));
    return vecTurns;
}

// A page as the book makes it of a picture with the settings' defaults: decoded to the
// largest size within the page that keeps its shape, to be stretched over the leaf.
QImage pageAsAlways(const QString &_sPath)
{
    QImageReader reader(_sPath);
    const QSize sizeFit = reader.size().scaled(500, 750, Qt::KeepAspectRatio);
    reader.setScaledSize(sizeFit);
    reader.setAutoTransform(true);
    QImage picture = reader.read();
    if (picture.size() != sizeFit)
        picture = picture.scaled(sizeFit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture.convertToFormat(QImage::Format_RGB32);
}

// An OpenGL view that draws nothing, to look at the textures alive in the group of contexts
// that the views of its window share.
class TextureCounter : public QOpenGLWidget
{
public:
    using QOpenGLWidget::QOpenGLWidget;

    // Texture names in use in the share group; a software renderer hands them out from 1.
    int liveTextures()
    {
        makeCurrent();
        int iLive = 0;
        for (GLuint i = 1; i <= 4096; ++i)
            iLive += context()->functions()->glIsTexture(i) ? 1 : 0;
        doneCurrent();
        return iLive;
    }
};

} // namespace

class TestBook : public QObject
{
    Q_OBJECT

private slots:
    void turnsEveryHundredFrames();
    void flipSweepsOverTheLeftSide();
    void generatedPageIsWhiteWithItsNumber();
    void generatedPageShowsItsOwnNumber_data();
    void generatedPageShowsItsOwnNumber();
    void stillStretchDrawsNothing();
    void turnScheduleInTicks_data();
    void turnScheduleInTicks();
    void booksSideBySideInTicks();
    void secondsPerTurn_data();
    void secondsPerTurn();
    void onlyFilePathAsAlways();
    void pageFollowsViewSize_data();
    void pageFollowsViewSize();
    void pageCountsDevicePixels();
    void newContextKeepsSpread_data();
    void newContextKeepsSpread();
};

// Frames counted from the first painted one; every 100th prepares a turn whose flip is
// drawn on the next ten frames.
void TestBook::turnsEveryHundredFrames()
{
    BookProbe book;
    QSignalSpy frames(&book, SIGNAL(drawEvent()));
    const QMap<int, Spread> expected{
        {1, {kEmpty, 0}},
        {99, {kEmpty, 0}},
        {100, {kEmpty, 0}},
        // First frame of the flip: the flipping leaf lies on top of the new page.
        {101, {kEmpty, 0}},
        // Standing upright at 90 degrees, the leaf hides nothing: page 2 is revealed.
        {106, {kEmpty, 2}},
        {111, {1, 2}},
        {200, {1, 2}},
        // The left side keeps page 1 as the next leaf starts: it is that leaf's under page.
        {201, {1, 2}},
        {206, {1, 4}},
        {211, {3, 4}},
        {300, {3, 4}},
        {311, {5, 6}},
    };
    for (int iFrame = 1; iFrame <= expected.lastKey(); ++iFrame) {
        const QImage frame = book.nextFrame();
        if (iFrame == 1 || iFrame == 111 || iFrame == 211)
            Screenshot::save(frame, QString("book-frame-%1").arg(iFrame));
        if (!expected.contains(iFrame))
            continue;
        const Spread spread = expected.value(iFrame);
        QVERIFY2(book.recognisePage(frame, false) == spread.iLeft &&
                     book.recognisePage(frame, true) == spread.iRight,
                 qPrintable(QString("frame %1: expected (%2, %3), seen (%4, %5)")
                                .arg(iFrame)
                                .arg(spread.iLeft)
                                .arg(spread.iRight)
                                .arg(book.recognisePage(frame, false))
                                .arg(book.recognisePage(frame, true))));
    }
    QCOMPARE(frames.count(), expected.lastKey());
}

// The flipping leaf crosses to the left between 90 and 180 degrees and rests flat there
// from the eleventh frame on.
void TestBook::flipSweepsOverTheLeftSide()
{
    BookProbe book;
    QVector<int> vecLitLeft;
    for (int iFrame = 1; iFrame <= 112; ++iFrame) {
        const QImage frame = book.nextFrame();
        if (iFrame == 108)
            Screenshot::save(frame, "book-frame-108");
        if (iFrame <= 100)
            continue;
        // Count lit pixels along a row a little above the middle of the left side.
        const QRect rect = book.pageRect(false);
        int iLit = 0;
        for (int x = 0; x < book.width() / 2; ++x)
            iLit += qGray(frame.pixel(x, rect.top() + rect.height() / 4)) > 40;
        vecLitLeft.append(iLit);
    }
    // Frames 101 to 106: angles 0 to 90, nothing on the left.
    for (int i = 0; i <= 5; ++i)
        QCOMPARE(vecLitLeft[i], 0);
    // Frames 107 to 110: the leaf sweeps down over the left, covering ever more of it.
    for (int i = 6; i <= 9; ++i) {
        QVERIFY2(vecLitLeft[i] > 0, qPrintable(QString("frame %1").arg(101 + i)));
        QVERIFY(vecLitLeft[i] >= vecLitLeft[i - 1]);
    }
    // Frames 111 and 112: at rest, the same as each other.
    QCOMPARE(vecLitLeft[11], vecLitLeft[10]);
}

void TestBook::generatedPageIsWhiteWithItsNumber()
{
    BookProbe book;
    const QImage page = book.pageImage(7);
    QCOMPARE(page.size(), QSize(500, 750));
    // White, outlined in black along the top and the left (the rest of the one-pixel
    // outline falls just outside the image), the number in black in the middle.
    QCOMPARE(QColor(page.pixel(0, 0)), QColor(Qt::black));
    QCOMPARE(QColor(page.pixel(0, 749)), QColor(Qt::black));
    QCOMPARE(QColor(page.pixel(20, 20)), QColor(Qt::white));
    int iInk = 0;
    for (int y = 275; y < 475; ++y)
        for (int x = 150; x < 350; ++x)
            iInk += qGray(page.pixel(x, y)) < 128;
    QVERIFY2(iInk > 1000, qPrintable(QString("only %1 dark pixels in the middle").arg(iInk)));
    // Two digits are wider than one.
    const QImage twoDigits = book.pageImage(88);
    int iInkTwo = 0;
    for (int y = 275; y < 475; ++y)
        for (int x = 0; x < 500; ++x)
            iInkTwo += qGray(twoDigits.pixel(x, y)) < 128;
    QVERIFY(iInkTwo > iInk);
}

void TestBook::generatedPageShowsItsOwnNumber_data()
{
    QTest::addColumn<int>("iPage");
    for (const int iPage : {0, 1, 2, 7, 9, 10, 19, 88, 99, 100, 123, 4567})
        QTest::newRow(qPrintable(QString::number(iPage))) << iPage;
}

// The number's ink, read pixel by pixel, is that of the page's own number drawn apart from the
// book, and not that of its neighbours.
void TestBook::generatedPageShowsItsOwnNumber()
{
    QFETCH(int, iPage);
    BookProbe book;
    const QImage page = book.pageImage(iPage);
    // Inside the outline, dark or light.
    const auto differingPixels = [&page](const QImage &_reference) {
        int iDiffering = 0;
        for (int y = 2; y < page.height() - 2; ++y)
            for (int x = 2; x < page.width() - 2; ++x)
                iDiffering +=
                    (qGray(page.pixel(x, y)) < 128) != (qGray(_reference.pixel(x, y)) < 128);
        return iDiffering;
    };
    int iInk = 0;
    for (int y = 2; y < page.height() - 2; ++y)
        for (int x = 2; x < page.width() - 2; ++x)
            iInk += qGray(page.pixel(x, y)) < 128;
    const int iOwn = differingPixels(BookProbe::numberedPage(iPage, book.logicalDpiY()));
    QVERIFY2(iOwn <= iInk / 50,
             qPrintable(QString("%1 of %2 ink pixels differ").arg(iOwn).arg(iInk)));
    for (const int iOther : {iPage - 1, iPage + 1, iPage * 10, iPage / 10}) {
        if (iOther < 0 || iOther == iPage)
            continue;
        const int iDiffering = differingPixels(BookProbe::numberedPage(iOther, book.logicalDpiY()));
        QVERIFY2(iDiffering > 4 * iOwn + 100,
                 qPrintable(QString("page %1 looks like %2").arg(iPage).arg(iOther)));
    }
}

// Between flips the scene does not move: those ticks, the one that prepares the turn among
// them, count as frames without being drawn; the screen keeps showing the right spread, also
// after the window was covered, and the turn still comes on the 100th frame.
void TestBook::stillStretchDrawsNothing()
{
    BookProbe book;
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    QSignalSpy frames(&book, SIGNAL(drawEvent()));
    const auto screen = [&book] {
        return QGuiApplication::primaryScreen()->grabWindow(book.winId()).toImage();
    };
    QTimer *pTimer = book.findChild<QTimer *>();
    pTimer->start();
    QTRY_VERIFY_WITH_TIMEOUT(book.framesCounted() >= 50, 60000);
    const int iDrawnBefore = frames.count();
    QCOMPARE(book.recognisePage(screen(), true), 0);

    QWidget cover;
    cover.setGeometry(book.geometry());
    cover.setStyleSheet("background: white");
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QTRY_VERIFY_WITH_TIMEOUT(book.framesCounted() >= 70, 60000);
    // Held still here, so that a slow machine cannot reach the turn while the test looks.
    pTimer->stop();
    cover.close();
    QTest::qWait(300);
    const QImage uncovered = screen();
    Screenshot::save(uncovered, "book-still-uncovered");
    QCOMPARE(book.recognisePage(uncovered, false), kEmpty);
    QCOMPARE(book.recognisePage(uncovered, true), 0);
    QVERIFY2(book.framesCounted() < 99, "the still stretch ended before it was looked at");
    // At most the repaint of the uncovered window was drawn meanwhile.
    QVERIFY2(frames.count() <= iDrawnBefore + 1,
             qPrintable(
                 QString("%1 frames drawn in a still stretch").arg(frames.count() - iDrawnBefore)));

    // The turn is prepared on a tick that draws nothing, as the spread has not moved yet;
    // its ten flipping frames and the first at rest are drawn, nothing after.
    const int iDrawnAtRest = frames.count();
    pTimer->start();
    QTRY_VERIFY_WITH_TIMEOUT(book.framesCounted() >= 130, 60000);
    const QImage turned = screen();
    Screenshot::save(turned, "book-still-turned");
    QCOMPARE(book.recognisePage(turned, false), 1);
    QCOMPARE(book.recognisePage(turned, true), 2);
    QCOMPARE(frames.count() - iDrawnAtRest, 11);
}

void TestBook::turnScheduleInTicks_data()
{
    QTest::addColumn<bool>("bStereo");
    // Ticks from one turn to the next, and the flip's frames drawn after a turn, the first at
    // rest included.
    QTest::addColumn<int>("iTicksPerTurn");
    QTest::addColumn<int>("iDrawnPerTurn");
    // Hidden for this many ticks between the first turn and the second.
    QTest::addColumn<int>("iHiddenTicks");

    QTest::newRow("one pass a frame") << false << 100 << 11 << 0;
    // Each frame runs the scene twice, so a hundred frames take fifty ticks, and a flip
    // moves two steps a tick.
    QTest::newRow("stereo") << true << 50 << 6 << 0;
    // A hidden view is not painted and counts nothing: the turn comes as many ticks later.
    QTest::newRow("hidden for 150 ticks") << false << 100 << 11 << 150;
    QTest::newRow("stereo, hidden for 60 ticks") << true << 50 << 6 << 60;
}

// The view's timer drives the book, tick by tick, as on screen: the turns come on schedule,
// every tick of a flip is drawn, and the spread on screen moves on with each turn.
void TestBook::turnScheduleInTicks()
{
    QFETCH(bool, bStereo);
    QFETCH(int, iTicksPerTurn);
    QFETCH(int, iDrawnPerTurn);
    QFETCH(int, iHiddenTicks);
    // Qt draws the view once or twice as it is shown again, and those frames count as well.
    constexpr int kShowSlack = 2;
    BookProbe book;
    book.setStereo(bStereo);
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    QTest::qWait(200);
    QSignalSpy frames(&book, SIGNAL(drawEvent()));
    // Ticks on which a frame was drawn.
    QVector<int> vecDrawn;
    int iTick = 0;
    const auto tick = [&] {
        ++iTick;
        const int iBefore = frames.count();
        QMetaObject::invokeMethod(&book, "slotTimer");
        QCoreApplication::processEvents();
        if (frames.count() > iBefore)
            vecDrawn.append(iTick);
    };
    const auto spread = [&book] {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(book.winId()).toImage();
        return QPair<int, int>(book.recognisePage(screen, false), book.recognisePage(screen, true));
    };
    // A turn is prepared on a tick that draws nothing; the flip is drawn from the next tick on.
    const auto turnsSeen = [&vecDrawn] {
        QVector<int> vecTurns;
        for (int i = 0; i < vecDrawn.size(); ++i)
            if (i == 0 || vecDrawn.at(i) > vecDrawn.at(i - 1) + 1)
                vecTurns.append(vecDrawn.at(i) - 1);
        return vecTurns;
    };
    QCOMPARE(spread(), qMakePair(kEmpty, 0));
    while (turnsSeen().isEmpty() && iTick < 2 * iTicksPerTurn)
        tick();
    QCOMPARE(turnsSeen().size(), 1);
    const int iFirstTurn = turnsSeen().at(0);
    // Qt's paints as the view is shown count as frames too.
    QVERIFY2(iFirstTurn <= iTicksPerTurn,
             qPrintable(QString("first turn on tick %1").arg(iFirstTurn)));
    for (int i = 0; i < 20; ++i)
        tick();
    QCOMPARE(spread(), qMakePair(1, 2));
    if (iHiddenTicks > 0) {
        book.hide();
        for (int i = 0; i < iHiddenTicks; ++i)
            tick();
        book.show();
        QVERIFY(QTest::qWaitForWindowExposed(&book));
        // Qt's own paints of the window shown again come before the next tick.
        QTest::qWait(200);
    }
    while (turnsSeen().size() < 2 && iTick < iFirstTurn + iHiddenTicks + 2 * iTicksPerTurn)
        tick();
    for (int i = 0; i < 20; ++i)
        tick();
    QCOMPARE(spread(), qMakePair(3, 4));
    const QVector<int> vecTurns = turnsSeen();
    QCOMPARE(vecTurns.size(), 2);
    // Showing the view again draws it, and those frames count.
    const int iGap = vecTurns.at(1) - vecTurns.at(0);
    const int iSlack = iHiddenTicks > 0 ? kShowSlack : 0;
    QVERIFY2(
        iGap <= iTicksPerTurn + iHiddenTicks && iGap >= iTicksPerTurn + iHiddenTicks - iSlack,
        qPrintable(QString("turns on ticks %1 and %2").arg(vecTurns.at(0)).arg(vecTurns.at(1))));
    // Nothing is skipped while a leaf turns: every tick from the turn to the first at rest is
    // drawn, and no tick after that.
    for (const int iTurn : vecTurns) {
        QVector<int> vecAfter;
        for (const int iDrawn : vecDrawn)
            if (iDrawn > iTurn && iDrawn <= iTurn + 30)
                vecAfter.append(iDrawn);
        QCOMPARE(vecAfter.size(), iDrawnPerTurn);
        QCOMPARE(vecAfter.last() - vecAfter.first() + 1, iDrawnPerTurn);
    }
}

// Two books on their timers' ticks, side by side as on two screens. Each gives the next
// turn's pages to the leaf lying on the left and fills them on ticks that draw nothing, in its
// own OpenGL context whichever view drew last, and shows its own spreads after two turns.
void TestBook::booksSideBySideInTicks()
{
    // The second book opens on page 6.
    constexpr int kSecondStart = 6;
    // Qt draws each view once or twice as it is shown, and those frames count as well.
    constexpr int kShowSlack = 2;
    const int iFirstTurn = QtBook::kFramesPerTurn;
    BookProbe first;
    BookProbe second;
    second.setStartPage(kSecondStart);
    second.move(first.width() + 10, 0);
    for (BookProbe *pBook : {&first, &second}) {
        pBook->show();
        QVERIFY(QTest::qWaitForWindowExposed(pBook));
    }
    QTest::qWait(200);
    // Past the second turn's flip, short of the third turn.
    const int iTicks = iFirstTurn + QtBook::kFramesPerTurn + 20;
    for (int i = 0; i < iTicks - kShowSlack; ++i)
        for (BookProbe *pBook : {&first, &second}) {
            QMetaObject::invokeMethod(pBook, "slotTimer");
            QCoreApplication::processEvents();
        }
    const auto spread = [](BookProbe &_book) {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(_book.winId()).toImage();
        Screenshot::save(screen, "book-side-by-side-" + QString::number(_book.x()));
        return qMakePair(_book.recognisePage(screen, false, 12),
                         _book.recognisePage(screen, true, 12));
    };
    QCOMPARE(spread(first), qMakePair(3, 4));
    QCOMPARE(spread(second), qMakePair(kSecondStart + 3, kSecondStart + 4));
}

void TestBook::secondsPerTurn_data()
{
    QTest::addColumn<int>("iSecondsPerTurn");
    // Frames of 40 ms from one turn to the next.
    QTest::addColumn<int>("iFramesPerTurn");

    QTest::newRow("the shortest, 2 s") << 2 << 50;
    QTest::newRow("as always, 4 s") << 4 << 100;
    QTest::newRow("9 s") << 9 << 225;
    QTest::newRow("30 s") << 30 << 750;
}

// The time per turn is counted in frames: a turn comes every 25 frames a second, and its flip
// still moves on each of the ten frames after it and then rests.
void TestBook::secondsPerTurn()
{
    QFETCH(int, iSecondsPerTurn);
    QFETCH(int, iFramesPerTurn);
    BookProbe book(QSize(200, 200));
    SaverSettings settings = book.saverSettings();
    settings.iSecondsPerTurn = iSecondsPerTurn;
    book.setSaverSettings(settings);
    QVector<int> vecMoved;
    const QVector<int> vecTurns = turnsSeen(book, 3 * iFramesPerTurn + 20, vecMoved);
    QVERIFY2(vecTurns.size() >= 2, qPrintable(QString("%1 turns seen").arg(vecTurns.size())));
    for (int i = 1; i < vecTurns.size(); ++i)
        QCOMPARE(vecTurns.at(i) - vecTurns.at(i - 1), iFramesPerTurn);
    QCOMPARE(vecMoved.size(), 10 * vecTurns.size());
    for (const int iMoved : vecMoved) {
        const int iAfter = iMoved - vecTurns.first();
        QVERIFY2(iAfter % iFramesPerTurn < 10,
                 qPrintable(QString("moved %1 frames after a turn").arg(iAfter % iFramesPerTurn)));
    }
}

// A settings file that names only the folder gives the book of the defaults: the pages made
// of the folder's own pictures, stretched, in name order, and a turn every 100 frames.
void TestBook::onlyFilePathAsAlways()
{
    QTemporaryDir dirPictures;
    QTemporaryDir dirConfig;
    QVERIFY(dirPictures.isValid() && dirConfig.isValid());
    const QStringList listNames{"a.png", "B.jpg", "c.bmp"};
    const QVector<QSize> vecSizes{QSize(800, 600), QSize(3000, 2000), QSize(333, 777)};
    for (int i = 0; i < listNames.size(); ++i)
        QVERIFY(PictureFixtures::writeGradient(dirPictures.filePath(listNames.at(i)),
                                               vecSizes.at(i), i));
    // Read from the user's own folder, as no file lies beside the test.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dirConfig.path()));
    QVERIFY(QDir(dirConfig.path()).mkpath("pavona"));
    QFile file(dirConfig.filePath("pavona/Pavona.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[General]\nFilePath=" + QFile::encodeName(dirPictures.path()) + "\n");
    file.close();

    BookProbe book(QSize(200, 200));
    qunsetenv("XDG_CONFIG_HOME");
    SaverSettings expected;
    expected.sFilePath = dirPictures.path();
    QVERIFY(book.saverSettings() == expected);
    for (int iPage = 0; iPage < 7; ++iPage) {
        const QImage page = book.pageImage(iPage);
        QVERIFY2(page == pageAsAlways(dirPictures.filePath(listNames.at(iPage % 3))),
                 qPrintable(QString("page %1").arg(iPage)));
    }
    QVector<int> vecMoved;
    const QVector<int> vecTurns = turnsSeen(book, 320, vecMoved, 5);
    QVERIFY(vecTurns.size() >= 3);
    for (int i = 1; i < vecTurns.size(); ++i)
        QCOMPARE(vecTurns.at(i) - vecTurns.at(i - 1), 100);
    QCOMPARE(vecMoved.size(), 10 * vecTurns.size());
}

// A resting page is 2 units high, 4.999 from the camera: 0.40008 of the view's width high on
// screen (the camera sees 5 units across at the spine); its image is as high, in steps
// of 2 x 3 pixels, never smaller than 500 x 750. A numbered page at a larger size is the
// one of 500 x 750 drawn with more pixels.
void TestBook::pageFollowsViewSize_data()
{
    QTest::addColumn<QSize>("sizeView");
    QTest::addColumn<QSize>("sizePage");
    QTest::newRow("1280 x 1024: 512.1 high") << QSize(1280, 1024) << QSize(500, 750);
    QTest::newRow("1874 x 1000: 749.8 high") << QSize(1874, 1000) << QSize(500, 750);
    QTest::newRow("1875 x 1000: 750.2 high") << QSize(1875, 1000) << QSize(502, 753);
    QTest::newRow("1920 x 1080: 768.2 high") << QSize(1920, 1080) << QSize(514, 771);
    QTest::newRow("2560 x 1440: 1024.2 high") << QSize(2560, 1440) << QSize(684, 1026);
    QTest::newRow("3840 x 2160: 1536.3 high") << QSize(3840, 2160) << QSize(1026, 1539);
    QTest::newRow("portrait 2160 x 3840: 864.2 high") << QSize(2160, 3840) << QSize(578, 867);
}

void TestBook::pageFollowsViewSize()
{
    QFETCH(QSize, sizeView);
    QFETCH(QSize, sizePage);
    BookProbe book;
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    book.nextFrame();
    QCOMPARE(book.pageSize(), QSize(500, 750));
    // As a preview's host grows.
    book.resize(sizeView);
    QCOMPARE(book.pageSize(), sizePage);
    book.nextFrame();
    const QImage page = book.pageImage(7);
    QCOMPARE(page.size(), sizePage);
    // The number stands where it stands on a page of 500 x 750 and is as heavy there, in
    // whichever face draws it: a face's hinting shapes its glyphs differently at each size.
    const QImage seen = page.scaled(500, 750, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const PageInk inkSeen = PageInk::of(seen);
    const PageInk inkReference = PageInk::of(BookProbe::numberedPage(7, book.logicalDpiY()));
    QVERIFY2(inkSeen.isLike(inkReference, QSize(500, 750)),
             qPrintable(
                 QString("seen %1, expected %2").arg(inkSeen.describe(), inkReference.describe())));
    // The outline along the top and the left, as wide as it looks on a page of 500 x 750.
    const int iOutline = sizePage.height() / 750;
    QCOMPARE(qGray(page.pixel(sizePage.width() / 2, 0)), 0);
    QCOMPARE(qGray(page.pixel(0, sizePage.height() / 3)), 0);
    QCOMPARE(qGray(page.pixel(iOutline + 1, sizePage.height() / 3)), 255);
}

// Run with Qt scaling the screen by two: a view of 1280 x 720 is 2560 x 1440 device pixels,
// and its page is 1024 of them high.
void TestBook::pageCountsDevicePixels()
{
    PAVONA_RUNS_ALONE("Qt scales its screen by two");
    BookProbe book(QSize(1280, 720));
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    QCOMPARE(book.devicePixelRatioF(), 2.0);
    QCOMPARE(book.pageSize(), QSize(684, 1026));
}

void TestBook::newContextKeepsSpread_data()
{
    QTest::addColumn<QStringList>("pictures");
    QTest::newRow("numbered pages") << QStringList();
    QTest::newRow("pictures") << QStringList{"a.png", "b.png", "c.png", "d.png", "e.png"};
}

// Qt gives a view a new OpenGL context when it moves to another top-level window. The book lets
// its textures go with the old context and shows the same spread in the new one, and again
// when it moves back: nothing stays behind in the first window's contexts, nothing is made
// twice, and nothing is said.
void TestBook::newContextKeepsSpread()
{
    QFETCH(QStringList, pictures);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    FolderPages::makeEntries(dir.path(), pictures);
    const QSize sizeWindow(420, 420);
    QWidget first;
    first.resize(sizeWindow);
    auto *pCounter = new TextureCounter(&first);
    pCounter->setGeometry(0, 0, 10, 10);
    first.show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    const int iWithoutBook = pCounter->liveTextures();

    const MessageLog log;
    auto *pBook = new BookProbe;
    pBook->setFilePath(pictures.isEmpty() ? QString() : dir.path());
    pBook->setParent(&first);
    pBook->move(10, 10);
    pBook->show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    // Frames at rest, with time between them, until the book has given and filled every face
    // it gives before the next turn.
    const auto restUntil = [&](const int &_iFrame) {
        while (pBook->framesCounted() < _iFrame) {
            pBook->nextFrame();
            QTest::qWait(10);
        }
    };
    // Past the first turn.
    restUntil(140);
    const auto spreadShown = [&] {
        const QImage frame = pBook->nextFrame();
        if (pictures.isEmpty())
            return qMakePair(pBook->recognisePage(frame, false), pBook->recognisePage(frame, true));
        const auto pictureAt = [&](const bool &_bRight) {
            const QColor colour = pBook->pageColor(frame, _bRight);
            for (int i = 0; i < pictures.size(); ++i)
                if (FolderPages::isNear(colour, FolderPages::paletteColor(i)))
                    return i;
            return kEmpty;
        };
        return qMakePair(pictureAt(false), pictureAt(true));
    };
    QTRY_COMPARE_WITH_TIMEOUT(spreadShown(), qMakePair(1, 2), 20000);
    const QImage before = pBook->nextFrame();
    Screenshot::save(before, "book-before-new-context");
    const int iWithBook = pCounter->liveTextures();
    QVERIFY(iWithBook > iWithoutBook);

    // The view's context ends as it leaves the window.
    QSignalSpy contextEnds(pBook->context(), SIGNAL(aboutToBeDestroyed()));
    QWidget second;
    second.resize(sizeWindow);
    second.move(sizeWindow.width() + 20, 0);
    pBook->setParent(&second);
    pBook->move(10, 10);
    pBook->show();
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    const QImage after = pBook->nextFrame();
    Screenshot::save(after, "book-after-new-context");
    QCOMPARE(contextEnds.count(), 1);
    QCOMPARE(spreadShown(), qMakePair(1, 2));
    QVERIFY(after == before);
    QCOMPARE(pCounter->liveTextures(), iWithoutBook);

    pBook->setParent(&first);
    pBook->move(10, 10);
    pBook->show();
    QVERIFY(QTest::qWaitForWindowExposed(&first));
    QVERIFY(pBook->nextFrame() == before);
    restUntil(pBook->framesCounted() + 20);
    QCOMPARE(pCounter->liveTextures(), iWithBook);
    QVERIFY2(MessageLog::messages().isEmpty(), qPrintable(MessageLog::messages().join('\n')));
}

QTEST_MAIN(TestBook)
#include "tst_book.moc"
