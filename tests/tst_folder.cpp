#include "BookProbe.h"
#include "FolderPages.h"
#include "FolderSetting.h"
#include "HelperProcesses.h"
#include "MessageLog.h"
#include "PictureFixtures.h"
#include "SaverProcess.h"
#include "Screenshot.h"

#include "book/QtBook.h"
#include "book/pictures/FolderLister.h"
#include "book/pictures/FolderWorker.h"
#include "book/pictures/PictureFolder.h"
#include "book/pictures/PicturePrefetcher.h"
#include "platform/WorkerLimits.h"
#include "settings/model/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <functional>
#include <mutex>

#include <sys/time.h>
#include <unistd.h>

namespace
{

// Shows the book small, with its repaint timer stopped: from then on, frames come only from
// grabs.
bool showStill(QtBook &_book)
{
    _book.resize(400, 300);
    _book.show();
    if (!QTest::qWaitForWindowExposed(&_book))
        return false;
    _book.findChild<QTimer *>()->stop();
    return true;
}

// Renders frames until the book has drawn _iFrame of them; returns the last one. Before a
// turn and before the last frame, what the book asked for in the background has arrived, as
// it has on screen, where seconds pass between turns: frames grabbed one after another would
// outrun a decoding on a busy machine.
QImage renderUntilFrame(BookProbe &_book, QSignalSpy &_frames, const int &_iFrame)
{
    QImage frame;
    while (_frames.count() < _iFrame) {
        const bool bTurn = (_book.framesCounted() + 1) % QtBook::kFramesPerTurn == 0;
        if (bTurn || _frames.count() + 1 == _iFrame)
            _book.waitForPictures();
        frame = _book.grabFramebuffer();
    }
    return frame;
}

// The colour of the resting right-hand or left-hand page, away from its number.
QColor pageColour(const QImage &_frame, const bool &_bRight)
{
    return _frame.pixelColor(BookProbe::pageSpot(_frame.size(), _bRight));
}

// Sets a file's or folder's modification time _iSeconds back (ahead when negative), as if it
// had been quiet since, or as a clock that runs ahead gives it.
bool dateEntry(const QString &_sPath, const qint64 &_iSeconds)
{
    const timeval now{::time(nullptr) - _iSeconds, 0};
    const timeval times[2] = {now, now};
    return ::utimes(QFile::encodeName(_sPath).constData(), times) == 0;
}

using FolderChange = std::function<void(const QString &)>;

// Writes the settings file (given) for a picture folder (given); false when it could not.
using IniWriter = std::function<bool(const QString &, const QString &)>;

// A settings file written by hand: _sTemplate with %1 standing for the picture folder.
IniWriter iniText(const QString &_sTemplate)
{
    return [_sTemplate](const QString &_sIni, const QString &_sPictures) {
        return PictureFixtures::writeBytes(_sIni, _sTemplate.arg(_sPictures).toUtf8());
    };
}

// A change made between two turns to the book's folder (given), or to the book itself;
// false when it could not be made.
using TurnChange = std::function<bool(QtBook &, const QString &)>;

// Writes the picture _sName of the folder again: same size, other colour and a modification
// time of its own.
TurnChange rewrite(const QString &_sName)
{
    return [_sName](QtBook &, const QString &_sFolder) {
        const QString sFile = _sFolder + "/" + _sName;
        const QDateTime modified = QFileInfo(sFile).lastModified();
        QFile file(sFile);
        return PictureFixtures::writeSolid(sFile, QSize(50, 75), FolderPages::paletteColor(7)) &&
               file.open(QIODevice::ReadWrite) &&
               file.setFileTime(modified.addSecs(10), QFileDevice::FileModificationTime);
    };
}

// Makes a picture folder in the folder given and answers the path to show.
using FolderMaker = std::function<QString(const QString &)>;

// A link to a folder: where it is made, and the entry it leads to, both under the test's
// folder.
struct Link {
    QString sPath;
    QString sTarget;
};
using Links = QVector<Link>;

// The pictures folder of a tree made by makeTree.
const QString kTreePictures = "pictures";

// Makes _entries (as makeEntries does) and _links under _sParent; the pictures folder is
// kTreePictures there.
bool makeTree(const QString &_sParent, const QStringList &_entries, const Links &_links)
{
    FolderPages::makeEntries(_sParent, _entries);
    if (QTest::currentTestFailed() || !QDir().mkpath(_sParent + "/" + kTreePictures))
        return false;
    for (const Link &link : _links)
        if (!QFile::link(_sParent + "/" + link.sTarget, _sParent + "/" + link.sPath))
            return false;
    return true;
}

SaverSettings treeSettings(const QString &_sFolder, const bool &_bSubfolders)
{
    SaverSettings settings;
    settings.sFilePath = _sFolder;
    settings.bSubfolders = _bSubfolders;
    return settings;
}

// Sets how often trees are looked at for changes while it lives.
class TreeCheckEvery
{
public:
    explicit TreeCheckEvery(const qint64 &_iMs) { PictureFolder::setTreeCheckMs(_iMs); }
    ~TreeCheckEvery() { PictureFolder::setTreeCheckMs(PictureFolder::kTreeCheckMs); }
};

// A child run of this suite that only tells, for the first pages of a folder with every
// format, the colour in the middle of each page's picture, or "#" for none; its image plugins
// are looked for in an empty folder, so none are found.
const char *const kWithoutPlugins = "PAVONA_TEST_PAGES_WITHOUT_PLUGINS";
constexpr int kPagesTold = 4;

int tellPagesWithoutPlugins(int _argc, char **_argv)
{
    // The same child with its plugins, to tell that only they make the difference.
    QTemporaryDir none;
    if (!qEnvironmentVariableIsSet("PAVONA_TEST_KEEP_PLUGINS"))
        QCoreApplication::setLibraryPaths({none.path()});
    QCoreApplication app(_argc, _argv);
    PictureFolder::Scope scope;
    scope.sFilePath = qEnvironmentVariable(kWithoutPlugins);
    scope.bAllFormats = true;
    const PictureFolder folder(scope);
    PicturePrefetcher::Source source;
    source.settings.sFilePath = scope.sFilePath;
    source.settings.bAllFormats = true;
    source.sizePage = QSize(500, 750);
    QTextStream out(stdout);
    for (int page = 0; page < kPagesTold; ++page) {
        const PictureFile file = folder.fileForPage(page);
        const QImage picture =
            file.isValid() ? PicturePrefetcher::decode(file.path(), source) : QImage();
        out << (picture.isNull() ? FolderPages::kNumbered
                                 : FolderPages::pixelAt(picture, 0.5, 0.5).name())
            << "\n";
    }
    return 0;
}

} // namespace

Q_DECLARE_METATYPE(FolderMaker)
Q_DECLARE_METATYPE(FolderChange)
Q_DECLARE_METATYPE(TurnChange)
Q_DECLARE_METATYPE(IniWriter)
Q_DECLARE_METATYPE(Links)

using namespace FolderPages;

class TestFolder : public QObject
{
    Q_OBJECT

private slots:
    void listing_data();
    void listing();
    void listingOrderIgnoresCase();
    void listingKept_data();
    void listingKept();
    void listingRestsAfterItsCost();
    void emptyPathIgnoresWorkingFolder();
    void onScreenPages();
    void onScreenPictureUpright();
    void onScreenFirstPictureOnLargeView_data();
    void onScreenFirstPictureOnLargeView();
    void onScreenNewFolderAtNextTurn();
    void onScreenDamagedAmongGood();
    void onScreenChangeBetweenTurns_data();
    void onScreenChangeBetweenTurns();
    void badFolderReportedOnce_data();
    void badFolderReportedOnce();
    void programShowsFolder_data();
    void programShowsFolder();
    void subfolders_data();
    void subfolders();
    void subfoldersFirstPagesBeforeWhole();
    void subfolderChangeShows();
    void subfolderPagesWhileListing();
    void listedByWorker_data();
    void listedByWorker();
    void allFormats_data();
    void allFormats();
    void allFormatsWithoutPlugins();
    void allFormatsSuffixes_data();
    void allFormatsSuffixes();

private:
    QImage grabProgram(const QString &_sFolder, const IniWriter &_writeIni,
                       const QStringList &_pictureNames, const QColor &_expected);
};

void TestFolder::listing_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<bool>("exists");

    QTest::newRow("name order ignoring case, wrapping")
        << QStringList{"c.gif", "B.jpg", "a.png"}
        << QStringList{"a.png", "B.jpg", "c.gif", "a.png", "B.jpg"} << true;
    QTest::newRow("upper-case extension listed, others and sub-folders not")
        << QStringList{"PHOTO.JPG", "x.tif", "notes.txt", "sub/d.png", "dir.png/"}
        << QStringList{"PHOTO.JPG", "PHOTO.JPG", "PHOTO.JPG", "PHOTO.JPG", "PHOTO.JPG"} << true;
    QTest::newRow("every extension in any case")
        << QStringList{"e.BMP", "f.jpeg", "g.Png", "h.GIF", "i.JpG"}
        << QStringList{"e.BMP", "f.jpeg", "g.Png", "h.GIF", "i.JpG"} << true;
    QTest::newRow("one picture on every page")
        << QStringList{"only.png"}
        << QStringList{"only.png", "only.png", "only.png", "only.png", "only.png"} << true;
    QTest::newRow("hidden files not listed")
        << QStringList{".hidden.png", "z.png"}
        << QStringList{"z.png", "z.png", "z.png", "z.png", "z.png"} << true;
    QTest::newRow("no pictures") << QStringList{"notes.txt", "x.tif", "sub/d.png"}
                                 << numberedPages() << true;
    QTest::newRow("empty folder") << QStringList{} << numberedPages() << true;
    QTest::newRow("missing folder") << QStringList{} << numberedPages() << false;
}

void TestFolder::listing()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, pages);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFolder = dir.filePath("pictures");
    if (exists)
        makeEntries(sFolder, names);
    QCOMPARE(QFileInfo::exists(sFolder), exists);
    checkPages(sFolder, names, pages);
}

void TestFolder::listingOrderIgnoresCase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeEntries(dir.path(), {"b.png", "A.png", "C.png", "a2.JPEG", "notes.txt"});
    QCOMPARE(QtBook::imageFiles(dir.path()), (QStringList{"A.png", "a2.JPEG", "b.png", "C.png"}));
}

void TestFolder::listingKept_data()
{
    // The folder's time is set this many seconds back before it is listed (ahead when
    // negative); 0 leaves it as it was just made.
    QTest::addColumn<FolderChange>("change");
    QTest::addColumn<qint64>("dated");
    QTest::addColumn<bool>("kept");
    const FolderChange nothing = [](const QString &) {};
    const FolderChange addPicture = [](const QString &_sFolder) {
        PictureFixtures::writeSolid(_sFolder + "/c.png", QSize(9, 9), Qt::red);
    };
    const qint64 kHour = 3600;
    QTest::newRow("nothing changed") << nothing << kHour << true;
    QTest::newRow("picture rewritten under its name") << FolderChange([](const QString &_sFolder) {
        PictureFixtures::writeSolid(_sFolder + "/b.png", QSize(9, 9), Qt::red);
    }) << kHour << true;
    QTest::newRow("picture added") << addPicture << kHour << false;
    QTest::newRow("picture removed")
        << FolderChange([](const QString &_sFolder) { QFile::remove(_sFolder + "/a.png"); })
        << kHour << false;
    QTest::newRow("picture renamed") << FolderChange([](const QString &_sFolder) {
        QFile::rename(_sFolder + "/a.png", _sFolder + "/z.png");
    }) << kHour << false;
    QTest::newRow("folder removed")
        << FolderChange([](const QString &_sFolder) { QDir(_sFolder).removeRecursively(); })
        << kHour << false;
    // Its time may not move with a change in the same tick of the file system's clock.
    QTest::newRow("folder changed just before listing") << nothing << qint64(0) << false;
    // A camera card, a share whose clock is ahead, a clock set back.
    QTest::newRow("folder dated an hour ahead") << nothing << -kHour << true;
    QTest::newRow("folder dated an hour ahead, picture added") << addPicture << -kHour << false;
    QTest::newRow("folder dated a day behind") << nothing << 24 * kHour << true;
}

// A listing stands for its folder for as long as no name there was added, removed or
// renamed.
void TestFolder::listingKept()
{
    QFETCH(FolderChange, change);
    QFETCH(qint64, dated);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFolder = dir.filePath("pictures");
    makeEntries(sFolder, {"a.png", "b.png"});
    const bool bSettled = dated != 0;
    if (bSettled)
        QVERIFY(dateEntry(sFolder, dated));
    const PictureFolder folder(PictureFolder::Scope{sFolder});
    QCOMPARE(folder.files(), (QStringList{"a.png", "b.png"}));
    QCOMPARE(folder.isCurrent({sFolder}), bSettled);
    QVERIFY(!folder.isCurrent({dir.path()}));
    change(sFolder);
    QCOMPARE(folder.isCurrent({sFolder}), kept);
    // A listing made just after a change is made again only once the clock has moved on.
    QCOMPARE(folder.isWorthListing({sFolder}), bSettled && !kept);
    if (kept)
        QCOMPARE(PictureFolder(PictureFolder::Scope{sFolder}).files(), folder.files());
}

// A folder that keeps changing is listed again only after a rest several times as long as its
// last listing took: 200,000 names gaining one a second kept a core busy listing them.
void TestFolder::listingRestsAfterItsCost()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFolder = dir.filePath("pictures");
    QVERIFY(QDir().mkpath(sFolder));
    for (int i = 0; i < 20000; ++i) {
        QFile file(QString("%1/f%2.jpg").arg(sFolder).arg(i, 5, 10, QChar('0')));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(dateEntry(sFolder, 3600));
    QElapsedTimer timer;
    timer.start();
    const PictureFolder folder(PictureFolder::Scope{sFolder});
    const qint64 iCostMs = timer.restart();
    QCOMPARE(folder.files().size(), 20000);
    QVERIFY(PictureFixtures::writeBytes(sFolder + "/new.jpg", QByteArray()));
    const bool bWorthAtOnce = folder.isWorthListing({sFolder});
    // Only where the look came within the listing's own cost, which a loaded machine may
    // not give.
    if (timer.elapsed() < iCostMs)
        QVERIFY2(!bWorthAtOnce, qPrintable(QString("listed again at once after a listing of "
                                                   "%1 ms")
                                               .arg(iCostMs)));
    QTRY_VERIFY_WITH_TIMEOUT(folder.isWorthListing({sFolder}), int(20 * iCostMs + 5000));
    // Another folder is listed at once.
    QVERIFY(folder.isWorthListing({dir.path()}));
}

void TestFolder::emptyPathIgnoresWorkingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeEntries(dir.path(), {"here.png"});
    const QString sWorking = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    BookProbe book;
    book.setFilePath(QString());
    const QImage page = book.pageImage(0);
    QVERIFY(QDir::setCurrent(sWorking));
    QCOMPARE(page.size(), QSize(500, 750));
    QVERIFY2(!isNear(pixelAt(page, 0.5, 0.2), paletteColor(0)),
             "an empty path showed a picture of the working folder");
}

void TestFolder::onScreenPages()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList names{"a.png", "b.jpg", "c.gif"};
    makeEntries(dir.path(), names);
    BookProbe book;
    book.setFilePath(dir.path());
    QSignalSpy frames(&book, SIGNAL(drawEvent()));
    QVERIFY(showStill(book));

    // Page p shows file p modulo 3: page 0 alone, then the spreads (1, 2) and (3, 4).
    const struct {
        int iFrame;
        QColor left;
        QColor right;
    } kSteps[] = {
        {50, Qt::black, paletteColor(0)},
        {150, paletteColor(1), paletteColor(2)},
        {250, paletteColor(0), paletteColor(1)},
        {350, paletteColor(2), paletteColor(0)},
    };
    for (const auto &step : kSteps) {
        const QImage frame = renderUntilFrame(book, frames, step.iFrame);
        Screenshot::save(frame, "folder-pages-" + QString::number(step.iFrame));
        const QColor left = pageColour(frame, false);
        const QColor right = pageColour(frame, true);
        QVERIFY2(isNear(left, step.left),
                 qPrintable(QString("frame %1: left page %2, expected %3")
                                .arg(step.iFrame)
                                .arg(describe(left), describe(step.left))));
        QVERIFY2(isNear(right, step.right),
                 qPrintable(QString("frame %1: right page %2, expected %3")
                                .arg(step.iFrame)
                                .arg(describe(right), describe(step.right))));
    }
}

void TestFolder::onScreenFirstPictureOnLargeView_data()
{
    QTest::addColumn<int>("iStartPage");
    QTest::newRow("the saver's book, page 0") << 0;
    // As the book on a second screen opens.
    QTest::newRow("a book opening on page 2") << 2;
}

// A view that takes a larger page than the one its first picture was asked for at asks for it
// again at that size at once, whichever page it opens on: the picture is there for the first
// frames, not only once the book has rested.
void TestFolder::onScreenFirstPictureOnLargeView()
{
    QFETCH(int, iStartPage);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeEntries(dir.path(), {"a.png", "b.png", "c.png"});
    BookProbe book;
    book.setFilePath(dir.path());
    book.setStartPage(iStartPage);
    book.resize(1920, 1080);
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    QCOMPARE(book.pageSize(), QSize(514, 771));
    // Decoded meanwhile, while no frame is drawn.
    QVERIFY(book.waitForPictures());
    const QImage frame = book.nextFrame();
    Screenshot::save(frame, "folder-first-picture-large-" + QString::number(iStartPage));
    const QColor right = pageColour(frame, true);
    QVERIFY2(isNear(right, paletteColor(iStartPage % 3)),
             qPrintable(QString("right page %1").arg(describe(right))));
}

// A picture reads as it was taken on either side of the spine: its top-left corner at the
// page's top-left, on the front of a leaf (the right-hand page) and on its back (the left).
void TestFolder::onScreenPictureUpright()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Four quarters, each of its own colour, in the proportions of a page.
    QImage picture(300, 400, QImage::Format_RGB32);
    QPainter painter(&picture);
    for (int i = 0; i < 4; ++i)
        painter.fillRect(QRect((i % 2) * 150, (i / 2) * 200, 150, 200), paletteColor(i));
    painter.end();
    QVERIFY(picture.save(dir.filePath("quarters.png")));
    BookProbe book;
    book.setFilePath(dir.path());
    QSignalSpy frames(&book, SIGNAL(drawEvent()));
    QVERIFY(showStill(book));

    // The one picture shows on every page: alone on the right first, then on both sides.
    const QImage first = renderUntilFrame(book, frames, 50);
    const QImage turned = renderUntilFrame(book, frames, 150);
    Screenshot::save(turned, "folder-upright-150");
    const struct {
        const QImage &frame;
        bool bRight;
        const char *pWhat;
    } kPages[] = {
        {first, true, "front of a leaf, alone"},
        {turned, true, "front of a leaf"},
        {turned, false, "back of a leaf"},
    };
    for (const auto &shown : kPages) {
        const QImage page = shown.frame.copy(book.pageRect(shown.bRight));
        for (int i = 0; i < 4; ++i) {
            const QColor seen = pixelAt(page, 0.25 + 0.5 * (i % 2), 0.25 + 0.5 * (i / 2));
            QVERIFY2(isNear(seen, paletteColor(i)),
                     qPrintable(QString("%1, quarter %2: %3, expected %4")
                                    .arg(shown.pWhat)
                                    .arg(i)
                                    .arg(describe(seen), describe(paletteColor(i)))));
        }
    }
}

void TestFolder::onScreenNewFolderAtNextTurn()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sOld = dir.filePath("old");
    const QString sNew = dir.filePath("new");
    makeEntries(sOld, {"a.png", "b.png"});
    // In name order w, x, y, z, with colours 7, 4, 5, 6.
    makeEntries(sNew, {"x.png", "y.png", "z.png", "w.png"}, 4);
    BookProbe book;
    book.setFilePath(sOld);
    QSignalSpy frames(&book, SIGNAL(drawEvent()));
    QVERIFY(showStill(book));

    renderUntilFrame(book, frames, 150);
    book.setFilePath(sNew);
    QCOMPARE(book.filePath(), sNew);
    // The new folder is read in the background meanwhile, as in the seconds before a turn.
    QVERIFY(book.waitForPictures());
    // Nothing changes before the next turn ...
    QImage frame = renderUntilFrame(book, frames, 199);
    QVERIFY(isNear(pageColour(frame, false), paletteColor(1)));
    QVERIFY(isNear(pageColour(frame, true), paletteColor(0)));
    // ... which fetches pages 3, 4 and 5 from the new folder. The left-hand page 3 is the
    // back of the other leaf, fetched at the turn before, from the old folder.
    frame = renderUntilFrame(book, frames, 250);
    QVERIFY(isNear(pageColour(frame, false), paletteColor(1)));
    QVERIFY(isNear(pageColour(frame, true), paletteColor(7)));
    frame = renderUntilFrame(book, frames, 350);
    QVERIFY(isNear(pageColour(frame, false), paletteColor(4)));
    QVERIFY(isNear(pageColour(frame, true), paletteColor(5)));

    // An empty path gives numbered pages from the next turn on: white paper.
    book.setFilePath(QString());
    frame = renderUntilFrame(book, frames, 450);
    QVERIFY(isNear(pageColour(frame, false), paletteColor(6)));
    QVERIFY(isNear(pageColour(frame, true), Qt::white));
}

void TestFolder::onScreenDamagedAmongGood()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeEntries(dir.path(), {"a.png", "c.jpg"});
    QVERIFY(PictureFixtures::writeBytes(dir.filePath("b.png"), QByteArray()));
    QVERIFY(
        PictureFixtures::writeOversizedHeader(dir.filePath("d.gif"), "gif", QSize(60000, 60000)));
    BookProbe book;
    book.setFilePath(dir.path());
    QSignalSpy frames(&book, SIGNAL(drawEvent()));
    QVERIFY(showStill(book));

    // Pages 0 to 8 run a, b, c, d, a, b, c, d, a: the even pages are pictures on the
    // right, the odd ones numbered pages on the left.
    for (int turn = 0; turn < 5; ++turn) {
        const QImage frame = renderUntilFrame(book, frames, 50 + 100 * turn);
        const QColor right = pageColour(frame, true);
        const QColor expectedRight = paletteColor(turn % 2 == 0 ? 0 : 1);
        QVERIFY2(isNear(right, expectedRight),
                 qPrintable(QString("turn %1: right page %2").arg(turn).arg(describe(right))));
        if (turn > 0)
            QVERIFY(isNear(pageColour(frame, false), Qt::white));
    }
}

void TestFolder::onScreenChangeBetweenTurns_data()
{
    // Six pictures f0.bmp to f5.bmp in colours 0 to 5. The turn at frame 100 fetches pages
    // 1, 2 and 3; then, with the book quiet for a while, the folder changes. The turn at
    // frame 200 fetches pages 3 (under), 4 (front) and 5 (back) from the folder as it is
    // then, and the turn at 300 pages 5, 6 and 7. Colours seen on the right at frame 250,
    // on the left at 303 (the under page, while the leaf rises) and on both sides at 350;
    // -1 is a numbered page (white).
    QTest::addColumn<TurnChange>("change");
    QTest::addColumn<int>("right250");
    QTest::addColumn<int>("left303");
    QTest::addColumn<int>("left350");
    QTest::addColumn<int>("right350");
    const TurnChange nothing = [](QtBook &, const QString &) { return true; };
    QTest::newRow("nothing changes") << nothing << 4 << 3 << 5 << 0;
    // x.bmp and y.bmp in colours 6 and 7: pages 3 to 6 show y, x, y, x.
    QTest::newRow("another folder") << TurnChange([](QtBook &_book, const QString &_sFolder) {
        _book.setFilePath(QFileInfo(_sFolder).dir().filePath("other"));
        return true;
    }) << 6 << 7 << 7 << 6;
    QTest::newRow("front page's file rewritten, same size")
        << rewrite("f4.bmp") << 7 << 3 << 5 << 0;
    QTest::newRow("under page's file rewritten, same size")
        << rewrite("f3.bmp") << 4 << 7 << 5 << 0;
    QTest::newRow("back page's file damaged") << TurnChange([](QtBook &, const QString &_sFolder) {
        return PictureFixtures::writeBytes(_sFolder + "/f5.bmp", "no picture here\n");
    }) << 4 << 3 << -1 << 0;
    // Five files left: pages 3 to 6 show f4, f5, f1, f2.
    QTest::newRow("file removed before them") << TurnChange([](QtBook &, const QString &_sFolder) {
        return QFile::remove(_sFolder + "/f0.bmp");
    }) << 5 << 4 << 1 << 2;
    // Seven files, a.bmp (colour 6) first: pages 3 to 6 show f2, f3, f4, f5.
    QTest::newRow("file added before them") << TurnChange([](QtBook &, const QString &_sFolder) {
        return PictureFixtures::writeSolid(_sFolder + "/a.bmp", QSize(50, 75), paletteColor(6));
    }) << 3 << 2 << 4 << 5;
}

void TestFolder::onScreenChangeBetweenTurns()
{
    QFETCH(TurnChange, change);
    QFETCH(int, right250);
    QFETCH(int, left303);
    QFETCH(int, left350);
    QFETCH(int, right350);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFolder = dir.filePath("pictures");
    makeEntries(sFolder, {"f0.bmp", "f1.bmp", "f2.bmp", "f3.bmp", "f4.bmp", "f5.bmp"});
    makeEntries(dir.filePath("other"), {"x.bmp", "y.bmp"}, 6);
    BookProbe book;
    book.setFilePath(sFolder);
    QSignalSpy frames(&book, SIGNAL(drawEvent()));
    QVERIFY(showStill(book));
    renderUntilFrame(book, frames, 150);
    // Anything prepared ahead is ready before the folder changes.
    QVERIFY(book.waitForPictures());

    QVERIFY(change(book, sFolder));
    // The book has its folder looked at again on its next tick, in the background; a turn
    // takes what has been seen by then and never waits for it.
    renderUntilFrame(book, frames, 151);
    QVERIFY(book.waitForPictures());

    const auto expected = [](const int &_iColour) {
        return _iColour < 0 ? QColor(Qt::white) : paletteColor(_iColour);
    };
    const struct {
        int iFrame;
        bool bRight;
        int iColour;
    } kLooks[] = {
        {250, true, right250},
        {303, false, left303},
        {350, false, left350},
        {350, true, right350},
    };
    QImage frame;
    for (const auto &look : kLooks) {
        if (frames.count() < look.iFrame)
            frame = renderUntilFrame(book, frames, look.iFrame);
        const QColor actual = pageColour(frame, look.bRight);
        QVERIFY2(isNear(actual, expected(look.iColour)),
                 qPrintable(QString("frame %1, %2 page: %3, expected %4")
                                .arg(look.iFrame)
                                .arg(look.bRight ? "right" : "left")
                                .arg(describe(actual), describe(expected(look.iColour)))));
    }
}

void TestFolder::badFolderReportedOnce_data()
{
    // What the book must say once; every other message may come once at most.
    QTest::addColumn<FolderMaker>("make");
    QTest::addColumn<QString>("report");
    QTest::newRow("NUL byte in the folder's path") << FolderMaker([](const QString &_sDir) {
        makeEntries(_sDir + "/pictures", {"a.png"});
        return _sDir + "/pictures" + QChar(0) + "more";
    }) << "holds a NUL character";
    // Pictures that give nothing; one that still shows a part is read, and may be reported,
    // whenever its page comes.
    QTest::newRow("damaged pictures among good ones") << FolderMaker([](const QString &_sDir) {
        makeEntries(_sDir, {"a.png", "c.png"});
        PictureFixtures::writeGradient(_sDir + "/source.jpg", QSize(800, 600), 1, "jpg");
        PictureFixtures::writeTruncated(_sDir + "/source.jpg", _sDir + "/b.jpg", 300);
        PictureFixtures::writeBytes(_sDir + "/d.png", "no picture here\n");
        return _sDir;
    }) << QString();
}

// A folder or a picture that is bad stays bad for many turns; it is reported once a run,
// not once a turn (a NUL byte made Qt complain on every tick).
void TestFolder::badFolderReportedOnce()
{
    QFETCH(FolderMaker, make);
    QFETCH(QString, report);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFolder = make(dir.path());
    const MessageLog log;
    BookProbe book;
    book.setFilePath(sFolder);
    QSignalSpy frames(&book, SIGNAL(drawEvent()));
    QVERIFY(showStill(book));
    // Five turns, with time between the frames for the book to look at its folder.
    for (int i = 1; i <= 500; i += 10) {
        renderUntilFrame(book, frames, i);
        QTest::qWait(20);
    }
    const QStringList messages = MessageLog::messages();
    for (const QString &sMessage : messages)
        QVERIFY2(
            messages.count(sMessage) == 1,
            qPrintable(QString("said %1 times: %2").arg(messages.count(sMessage)).arg(sMessage)));
    if (!report.isEmpty())
        QVERIFY2(messages.filter(report).size() == 1, qPrintable(messages.join('\n')));
}

void TestFolder::programShowsFolder_data()
{
    // The picture folder's name; Qt's INI format escapes what is not ASCII, a file written by
    // hand stays ASCII.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<IniWriter>("ini");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QColor>("right");
    const QString sPlain = "Meine Bilder";
    QTest::newRow("folder of pictures") << sPlain << iniText("[General]\nFilePath=%1\n")
                                        << QStringList{"one.png"} << paletteColor(0);
    QTest::newRow("folder with non-ASCII name, written")
        << QString::fromUtf8("Meine Bilder é ☃")
        << IniWriter([](const QString &_sIni, const QString &_sPictures) {
               return FolderSetting::write(_sIni, _sPictures);
           })
        << QStringList{"one.jpg"} << paletteColor(0);
    QTest::newRow("no settings file")
        << sPlain << IniWriter([](const QString &, const QString &) { return true; })
        << QStringList{"one.png"} << QColor(Qt::white);
    QTest::newRow("folder without pictures") << sPlain << iniText("[General]\nFilePath=%1\n")
                                             << QStringList{"notes.txt"} << QColor(Qt::white);
    QTest::newRow("missing folder") << sPlain << iniText("[General]\nFilePath=%1/gone\n")
                                    << QStringList{"one.png"} << QColor(Qt::white);
    QTest::newRow("stray malformed line beside the folder")
        << sPlain << iniText("[General]\nFilePath=%1\nstray line\n") << QStringList{"one.png"}
        << paletteColor(0);
    QTest::newRow("settings file without the key")
        << sPlain << iniText("[General]\nOther=%1\nstray line\n") << QStringList{"one.png"}
        << QColor(Qt::white);
}

void TestFolder::programShowsFolder()
{
    QFETCH(QString, folder);
    QFETCH(IniWriter, ini);
    QFETCH(QStringList, pictures);
    QFETCH(QColor, right);
    const QImage screen = grabProgram(folder, ini, pictures, right);
    QVERIFY(!screen.isNull());
    const QColor actual = pageColour(screen, true);
    QVERIFY2(
        isNear(actual, right),
        qPrintable(QString("right page %1, expected %2").arg(describe(actual), describe(right))));
}

// Runs a copy of the program full screen from a folder of its own, with a picture folder
// _sFolder beside it and the settings file that _writeIni makes, and grabs the screen once
// the book shows.
QImage TestFolder::grabProgram(const QString &_sFolder, const IniWriter &_writeIni,
                               const QStringList &_pictureNames, const QColor &_expected)
{
    SaverProcess saver;
    const QDir dir(saver.folder());
    const QString sPictures = dir.filePath(_sFolder);
    makeEntries(sPictures, _pictureNames);
    if (!_writeIni(dir.filePath("Pavona.ini"), sPictures))
        return QImage();

    saver.start({"/s"});
    // The book shows from its first frame; wait until something but black covers the
    // right-hand page, then give it a few more frames, and a picture until it has come.
    QImage screen;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 15000) {
        QTest::qWait(200);
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (pageColour(screen, true) != QColor(Qt::black)) {
            QTest::qWait(300);
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            if (_expected == QColor(Qt::white) || isNear(pageColour(screen, true), _expected))
                break;
        }
    }
    Screenshot::save(screen,
                     "folder-program-" + QString(QTest::currentDataTag()).replace(' ', '-'));
    return screen;
}

void TestFolder::subfolders_data()
{
    // Entries and links under the test's folder, whose pictures folder is kTreePictures;
    // the pages expected, by entry.
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<Links>("links");
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<QStringList>("pages");

    const QStringList threeLevels{"pictures/b.png",       "pictures/A/c.png",
                                  "pictures/a.png",       "pictures/A/B/z.png",
                                  "pictures/A/B/C/d.png", "pictures/a-2/e.png"};
    QTest::newRow("own pictures first, then sub-folders by path ignoring case, 3 levels")
        << threeLevels << Links() << true
        << QStringList{"pictures/a.png",     "pictures/b.png",       "pictures/A/c.png",
                       "pictures/A/B/z.png", "pictures/A/B/C/d.png", "pictures/a-2/e.png",
                       "pictures/a.png"};
    QTest::newRow("off: the folder's own pictures alone")
        << threeLevels << Links() << false
        << QStringList{"pictures/a.png", "pictures/b.png", "pictures/a.png"};
    QTest::newRow("hidden, thumbnail and system folders skipped")
        << QStringList{"pictures/x.png",
                       "pictures/.hidden/h.png",
                       "pictures/@eaDir/t.jpg",
                       "pictures/.thumbnails/t.png",
                       "pictures/$RECYCLE.BIN/r.png",
                       "pictures/System Volume Information/s.png",
                       "pictures/y/w.png"}
        << Links() << true << QStringList{"pictures/x.png", "pictures/y/w.png", "pictures/x.png"};
    QTest::newRow("empty folders")
        << QStringList{"pictures/empty/", "pictures/e2/deeper/", "pictures/m.png",
                       "pictures/z/n.png"}
        << Links() << true << QStringList{"pictures/m.png", "pictures/z/n.png", "pictures/m.png"};
    QTest::newRow("empty folders alone")
        << QStringList{"pictures/a/", "pictures/b/c/"} << Links() << true << numberedPages();
    QTest::newRow("link loop listed once")
        << QStringList{"pictures/a.png", "pictures/sub/b.png"}
        << Links{{"pictures/sub/loop", "pictures"}, {"pictures/self", "pictures/sub"}} << true
        << QStringList{"pictures/a.png", "pictures/sub/b.png", "pictures/a.png",
                       "pictures/sub/b.png"};
    QTest::newRow("link to a sibling folder: listed once, in its place")
        << QStringList{"pictures/a/x.png", "pictures/b/y.png"}
        << Links{{"pictures/a/0-to-b", "pictures/b"}} << true
        << QStringList{"pictures/a/x.png", "pictures/b/y.png", "pictures/a/x.png"};
    QTest::newRow("link to a folder beside the pictures followed, once")
        << QStringList{"pictures/m.png", "beside/o.png", "beside/deeper/p.png"}
        << Links{{"pictures/k", "beside"}, {"pictures/l", "beside"}} << true
        << QStringList{"pictures/m.png", "beside/o.png", "beside/deeper/p.png", "pictures/m.png"};
}

void TestFolder::subfolders()
{
    QFETCH(QStringList, entries);
    QFETCH(Links, links);
    QFETCH(bool, subfolders);
    QFETCH(QStringList, pages);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(makeTree(dir.path(), entries, links));
    checkPages(treeSettings(dir.filePath(kTreePictures), subfolders), entries, pages);
}

// A tree's first pictures are known, and final, while the rest of it is still to list.
void TestFolder::subfoldersFirstPagesBeforeWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeEntries(dir.path(), {"a.png", "b.png", "sub/c.png", "sub/deeper/d.png"});
    PictureFolder::Scope scope;
    scope.sFilePath = dir.path();
    scope.bSubfolders = true;
    PictureFolder folder = PictureFolder::begun(scope);
    QVERIFY(!folder.isComplete());
    QVERIFY(!folder.isKnown(0));
    // No time at all still lists one folder.
    QVERIFY(!folder.listMore(0));
    QCOMPARE(folder.files(), (QStringList{"a.png", "b.png"}));
    QVERIFY(folder.isKnown(1));
    QVERIFY(!folder.isKnown(2));
    QVERIFY(folder.isWorthListing(scope));
    QVERIFY(folder.listMore(1000));
    QCOMPARE(folder.files(), (QStringList{"a.png", "b.png", "sub/c.png", "sub/deeper/d.png"}));
    QVERIFY(folder.isKnown(5));
    QCOMPARE(folder.fileForPage(5).path(), dir.path() + "/b.png");
}

// A picture added to a sub-folder shows from the next look at the tree on, and one removed no
// longer shows; the tree is looked at on every refresh here.
void TestFolder::subfolderChangeShows()
{
    const TreeCheckEvery always(0);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFolder = dir.filePath("pictures");
    // a, then sub/b; later sub/c with colour 2.
    makeEntries(sFolder, {"a.png", "sub/b.png"});
    QVERIFY(dateEntry(sFolder + "/sub", 3600));
    BookProbe book;
    book.setSaverSettings(treeSettings(sFolder, true));
    QSignalSpy frames(&book, SIGNAL(drawEvent()));
    QVERIFY(showStill(book));
    QImage frame = renderUntilFrame(book, frames, 50);
    QVERIFY(isNear(pageColour(frame, true), paletteColor(0)));

    // Pages 1 and 2: b and the new c, where a would follow b without it.
    QVERIFY(PictureFixtures::writeSolid(sFolder + "/sub/c.png", QSize(50, 75), paletteColor(2)));
    QVERIFY(dateEntry(sFolder + "/sub", -60));
    QTest::qWait(500);
    frame = renderUntilFrame(book, frames, 150);
    QVERIFY2(isNear(pageColour(frame, true), paletteColor(2)),
             qPrintable("page 2 shows " + describe(pageColour(frame, true))));

    // Page 4: a again once c is gone (b with it there).
    QVERIFY(QFile::remove(sFolder + "/sub/c.png"));
    QVERIFY(dateEntry(sFolder + "/sub", -120));
    QTest::qWait(500);
    frame = renderUntilFrame(book, frames, 250);
    QVERIFY2(isNear(pageColour(frame, true), paletteColor(0)),
             qPrintable("page 4 shows " + describe(pageColour(frame, true))));
}

// The prefetcher hands a tree's first pages while it lists the rest; a page beyond the files
// known shows one of them meanwhile, and its own once the listing reaches it: each page
// arrives at most twice, and ends with its own picture.
void TestFolder::subfolderPagesWhileListing()
{
    constexpr int kFolders = 1000;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFolder = dir.filePath("pictures");
    makeEntries(sFolder, {"a.png"});
    const QString sOne = dir.filePath("one.png");
    const QString sLast = dir.filePath("last.png");
    QVERIFY(PictureFixtures::writeSolid(sOne, QSize(50, 75), paletteColor(1)));
    QVERIFY(PictureFixtures::writeSolid(sLast, QSize(50, 75), paletteColor(2)));
    for (int i = 0; i < kFolders; ++i) {
        const QString sSub = QString("%1/f%2").arg(sFolder).arg(i, 4, 10, QChar('0'));
        QVERIFY(QDir().mkpath(sSub));
        const QByteArray sTarget = QFile::encodeName(i + 1 < kFolders ? sOne : sLast);
        QCOMPARE(::link(sTarget.constData(), QFile::encodeName(sSub + "/p.png").constData()), 0);
    }
    PicturePrefetcher prefetcher;
    const PicturePrefetcher::Source source{treeSettings(sFolder, true), QSize(500, 750)};
    // a, the first sub-folder's, the last's, then a again.
    const std::vector<int> vPages{0, 1, kFolders, kFolders + 1};
    const int kColours[] = {0, 1, 2, 0};
    prefetcher.request(source, vPages);
    const auto allThere = [&] {
        QImage picture;
        for (size_t i = 0; i < vPages.size(); ++i)
            if (prefetcher.page(source, vPages[i], picture) != PicturePrefetcher::Page::Picture ||
                !isNear(pixelAt(picture, 0.5, 0.5), paletteColor(kColours[i])))
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allThere(), 30000);
    QTest::qWait(300);
    QVERIFY2(prefetcher.arrivals() <= quint64(2 * vPages.size()),
             qPrintable(QString("%1 arrivals").arg(prefetcher.arrivals())));
    for (size_t i = 0; i < vPages.size(); ++i) {
        QImage picture;
        QCOMPARE(prefetcher.page(source, vPages[i], picture), PicturePrefetcher::Page::Picture);
        const QColor actual = pixelAt(picture, 0.5, 0.5);
        QVERIFY2(isNear(actual, paletteColor(kColours[i])),
                 qPrintable(QString("page %1 shows %2").arg(vPages[i]).arg(describe(actual))));
    }
}

void TestFolder::listedByWorker_data()
{
    // Whether sub-folders are listed, and how many steps the worker makes before it is
    // killed (-1: never); the names expected are those of a listing made here in as many
    // steps.
    QTest::addColumn<bool>("bSubfolders");
    QTest::addColumn<int>("iKilledAfter");
    QTest::newRow("tree") << true << -1;
    QTest::newRow("the folder alone") << false << -1;
    QTest::newRow("tree, worker killed after two folders") << true << 2;
}

// The saver's listing comes from its folder worker, name for name and file for file as one
// made in the process; a worker that dies leaves the listing whole with the names that came,
// and it is not listed again at once.
void TestFolder::listedByWorker()
{
    QFETCH(bool, bSubfolders);
    QFETCH(int, iKilledAfter);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeEntries(dir.path(), {"b.png", "a.jpg", "x/c.png", "x/y/d.png", "w/e.gif", "w/f.txt"});
    PictureFolder::Scope scope;
    scope.sFilePath = dir.path();
    scope.bSubfolders = bSubfolders;
    const WorkerLimits limits(FolderWorker::kMemoryBound);
    FolderLister lister(scope, PAVONA_EXECUTABLE, limits, [] { return false; });
    PictureFolder here = PictureFolder::begun(scope);
    for (int iStep = 0; !lister.isComplete(); ++iStep) {
        if (iStep == iKilledAfter)
            for (const qint64 iWorker :
                 HelperProcesses::of(QCoreApplication::applicationPid(), FolderWorker::kOption))
                ::kill(pid_t(iWorker), SIGKILL);
        // One folder a step.
        lister.listMore(0);
        if (iStep < iKilledAfter || iKilledAfter < 0) {
            QVERIFY(lister.isListedByWorker());
            here.listMore(0);
        }
    }
    QCOMPARE(lister.files(), here.files());
    QVERIFY(!lister.files().isEmpty());
    QCOMPARE(lister.isOf(scope), true);
    // A listing whose worker died has no files to look at; its pages keep theirs.
    for (int iPage = 0; iPage < here.files().size() + 1; ++iPage)
        QVERIFY(lister.fileForPage(iPage) ==
                (iKilledAfter < 0 ? here.fileForPage(iPage) : PictureFile()));
    QCOMPARE(lister.isWorthListing(scope), iKilledAfter >= 0 ? false : here.isWorthListing(scope));
    QCOMPARE(lister.isListedByWorker(), iKilledAfter < 0);
}

void TestFolder::allFormats_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("allFormats");
    QTest::addColumn<bool>("shown");

    QTest::newRow("WebP") << QByteArray("webp") << "webp" << true << true;
    QTest::newRow("TIFF") << QByteArray("tiff") << "tif" << true << true;
    QTest::newRow("HEIC") << QByteArray("heic") << "heic" << true << true;
    QTest::newRow("WebP, off") << QByteArray("webp") << "webp" << false << false;
    QTest::newRow("TIFF, off") << QByteArray("tiff") << "TIFF" << false << false;
    QTest::newRow("HEIC, off") << QByteArray("heic") << "heic" << false << false;
}

// Every format the installed plugins read, when asked for: the page shows the picture's
// colour where, without, it is a numbered page.
void TestFolder::allFormats()
{
    QFETCH(QByteArray, format);
    QFETCH(QString, suffix);
    QFETCH(bool, allFormats);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFile = dir.filePath("photo." + suffix);
    const QColor color = paletteColor(3);
    QImage picture(64, 96, QImage::Format_RGB32);
    picture.fill(color);
    if (format == "heic") {
        const QString sEncoder = QStandardPaths::findExecutable("heif-enc");
        if (sEncoder.isEmpty())
            QSKIP("heif-enc is not installed");
        // It tells the source's format by its name.
        const QString sSource = dir.filePath("source.png");
        QVERIFY(picture.save(sSource, "png"));
        QCOMPARE(QProcess::execute(sEncoder, {"-q", "95", "-o", sFile, sSource}), 0);
        QVERIFY(QFile::remove(sSource));
    } else {
        QImageWriter writer(sFile, format);
        writer.setQuality(100);
        QVERIFY2(writer.write(picture), qPrintable(writer.errorString()));
    }
    SaverSettings settings;
    settings.sFilePath = dir.path();
    settings.bAllFormats = allFormats;
    BookProbe book;
    book.setSaverSettings(settings);
    const QImage page = book.pageImage(0);
    const QColor actual = pixelAt(page, 0.5, 0.5);
    QVERIFY2(isNear(actual, color) == shown, qPrintable(describe(actual)));
    if (!shown) {
        BookProbe reference;
        reference.setFilePath(QString());
        QVERIFY(page == reference.pageImage(0));
    }
}

// Without the plugins, their formats are left out like any other file that is no picture.
void TestFolder::allFormatsWithoutPlugins()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeEntries(dir.path(), {"a.png"});
    QImage picture(64, 96, QImage::Format_RGB32);
    picture.fill(paletteColor(1));
    QVERIFY(picture.save(dir.filePath("b.webp"), "webp"));
    picture.fill(paletteColor(2));
    QVERIFY(picture.save(dir.filePath("c.tif"), "tiff"));
    // By palette colour.
    const QVector<int> expectedWith{0, 1, 2, 0};
    const QVector<int> expectedWithout{0, 0, 0, 0};
    const auto pagesTold = [&dir](const bool &_bPlugins) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kWithoutPlugins, dir.path());
        if (_bPlugins)
            environment.insert("PAVONA_TEST_KEEP_PLUGINS", "1");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        child.waitForFinished(30000);
        return QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    const auto check = [](const QStringList &_pages, const QVector<int> &_expected) {
        QCOMPARE(_pages.size(), _expected.size());
        for (int page = 0; page < _pages.size(); ++page)
            QVERIFY2(isNear(QColor(_pages.at(page)), paletteColor(_expected.at(page))),
                     qPrintable(QString("page %1 shows %2").arg(page).arg(_pages.at(page))));
    };
    check(pagesTold(true), expectedWith);
    if (QTest::currentTestFailed())
        return;
    check(pagesTold(false), expectedWithout);
}

void TestFolder::allFormatsSuffixes_data()
{
    // A name ending, and whether it counts as a picture where a plugin reads its format.
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("listed");
    QTest::newRow("Photoshop's psd") << "psd" << QByteArray("psd") << true;
    QTest::newRow("PostScript's ps") << "ps" << QByteArray("eps") << false;
    QTest::newRow("eps") << "eps" << QByteArray("eps") << false;
    QTest::newRow("epsi") << "epsi" << QByteArray("eps") << false;
    QTest::newRow("epsf") << "epsf" << QByteArray("eps") << false;
}

// Every format the plugins read counts, PostScript alone left out, whatever its ending.
void TestFolder::allFormatsSuffixes()
{
    QFETCH(QString, suffix);
    QFETCH(QByteArray, format);
    QFETCH(bool, listed);
    if (!QImageReader::supportedImageFormats().contains(format))
        QSKIP(qPrintable("no plugin reads " + format));
    QCOMPARE(PictureFolder::pictureSuffixes(true).contains(suffix), listed);
    QVERIFY(!PictureFolder::pictureSuffixes(false).contains(suffix));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(kWithoutPlugins))
        return tellPagesWithoutPlugins(argc, argv);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestFolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_folder.moc"
