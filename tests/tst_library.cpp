#include "BookProbe.h"
#include "FolderPages.h"
#include "PhotoLibrary.h"
#include "Screenshot.h"
#include "StallingMount.h"

#include "book/QtBook.h"
#include "book/pictures/PictureFolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace
{

// Frames of the book, counted as its timer ticks; a turn every 100.
constexpr int kFramesPerTurn = 100;
// Generous: the machine may be busy, and a share answers every request 20 ms late.
constexpr int kPhotoTimeoutMs = 60000;
// What a share over Wi-Fi takes for every request.
constexpr double kShareDelaySeconds = 0.02;

// Makes a library in the folder given; false when it could not.
using LibraryMaker = std::function<bool(const QString &)>;

// The colour of the resting page on the right or the left, away from its number.
QColor pageColour(const QImage &_frame, const bool &_bRight)
{
    return _frame.pixelColor(BookProbe::pageSpot(_frame.size(), _bRight));
}

PictureFolder::Scope treeScope(const QString &_sFolder)
{
    PictureFolder::Scope scope;
    scope.sFilePath = _sFolder;
    scope.bSubfolders = true;
    return scope;
}

// The requests of a mount's log by operation and path.
QHash<QString, int> countByRequest(const QStringList &_requests)
{
    QHash<QString, int> counts;
    for (const QString &sRequest : _requests)
        ++counts[sRequest];
    return counts;
}

// Sets how often trees are looked at for changes while it lives.
class TreeCheckEvery
{
public:
    explicit TreeCheckEvery(const qint64 &_iMs) { PictureFolder::setTreeCheckMs(_iMs); }
    ~TreeCheckEvery() { PictureFolder::setTreeCheckMs(PictureFolder::kTreeCheckMs); }
};

} // namespace

Q_DECLARE_METATYPE(LibraryMaker)

// Photo libraries as people keep them, listed with sub-folders: on a share that answers every
// request late, with a branch of 100,000 empty folders, with a link to `/`. The pages show
// their photos from the first turns on, and the listing reads each folder once and stays
// inside the library.
class TestLibrary : public QObject
{
    Q_OBJECT

private slots:
    void photosFromFirstTurns_data();
    void photosFromFirstTurns();
    void listingLooksOnce_data();
    void listingLooksOnce();
    void listingStaysInside_data();
    void listingStaysInside();
};

void TestLibrary::photosFromFirstTurns_data()
{
    // The library, and whether it is seen through a mount that answers 20 ms late.
    QTest::addColumn<LibraryMaker>("library");
    QTest::addColumn<bool>("share");
    QTest::newRow("share: 3,000 photos in 300 folders, 20 ms a request")
        << LibraryMaker(
               [](const QString &_sParent) { return PhotoLibrary::makeShare(_sParent, 300, 10); })
        << true;
    QTest::newRow("3 photos beside 100,000 empty folders")
        << LibraryMaker([](const QString &_sParent) {
               return PhotoLibrary::makeBranch(_sParent, 3, 100000);
           })
        << false;
    QTest::newRow("6 photos and a link to /")
        << LibraryMaker(&PhotoLibrary::makeLinkToRoot) << false;
}

// The book on its own timer: page 0 shows a photo, and so do both pages of each of the first
// turns, while the library is still being listed; every photo is one of the library's.
void TestLibrary::photosFromFirstTurns()
{
    QFETCH(LibraryMaker, library);
    QFETCH(bool, share);
    QTemporaryDir dir(PhotoLibrary::scratchTemplate());
    QVERIFY(dir.isValid());
    QVERIFY(library(dir.path()));
    std::unique_ptr<StallingMount> pMount;
    QString sRoot = dir.path();
    if (share) {
        pMount = std::make_unique<StallingMount>(dir.path());
        if (!pMount->isMounted())
            QSKIP(qPrintable("FUSE is not usable here: " + pMount->error()));
        pMount->setDelay(kShareDelaySeconds);
        sRoot = pMount->path();
    }
    SaverSettings settings;
    settings.sFilePath = sRoot + "/" + PhotoLibrary::kPictures;
    settings.bSubfolders = true;
    QtBook book;
    book.setSaverSettings(settings);
    book.resize(400, 400);
    book.show();
    QVERIFY(QTest::qWaitForWindowExposed(&book));
    // What is on screen, read from the X server: a grab of the framebuffer would draw, and
    // count, a frame of its own, and polling that way turns the book faster than its pictures
    // come on a busy machine.
    const auto side = [&book](const bool &_bRight) {
        return pageColour(book.screen()->grabWindow(book.winId()).toImage(), _bRight);
    };
    const QString sTag = QString(QTest::currentDataTag()).section(':', 0, 0).replace(' ', '-');
    QTRY_VERIFY2_WITH_TIMEOUT(PhotoLibrary::isPhoto(side(true)),
                              qPrintable("page 0 shows " + FolderPages::describe(side(true))),
                              kPhotoTimeoutMs);
    // This book turns at every hundredth from here.
    const int iNextTurn = (book.framesCounted() / kFramesPerTurn + 1) * kFramesPerTurn;
    for (int iTurn = 0; iTurn < 3; ++iTurn) {
        // The leaves at rest after the turn.
        QTRY_VERIFY_WITH_TIMEOUT(book.framesCounted() >= iNextTurn + iTurn * kFramesPerTurn + 20,
                                 kPhotoTimeoutMs);
        // A page whose picture is still on its way shows it as soon as it comes.
        QTRY_VERIFY2_WITH_TIMEOUT(PhotoLibrary::isPhoto(side(true)) &&
                                      PhotoLibrary::isPhoto(side(false)),
                                  qPrintable(QString("after turn %1: %2 on the left, %3 on the "
                                                     "right")
                                                 .arg(iTurn + 1)
                                                 .arg(FolderPages::describe(side(false)))
                                                 .arg(FolderPages::describe(side(true)))),
                                  kPhotoTimeoutMs);
    }
    Screenshot::save(book.grabFramebuffer(), "library-" + sTag);
}

void TestLibrary::listingLooksOnce_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<bool>("subfolders");
    QTest::newRow("a tree of 30 folders") << 30 << true;
    QTest::newRow("a folder's own photos") << 1 << false;
}

// Through a mount that logs every request: listing asks of each folder and each file once at
// most, and looking at the tree for changes asks no more than listing it.
void TestLibrary::listingLooksOnce()
{
    QFETCH(int, folders);
    QFETCH(bool, subfolders);
    QTemporaryDir dir(PhotoLibrary::scratchTemplate());
    QVERIFY(dir.isValid());
    QVERIFY(PhotoLibrary::makeShare(dir.path(), folders, 10));
    QVERIFY(PhotoLibrary::makeQuiet(dir.path()));
    StallingMount mount(dir.path());
    if (!mount.isMounted())
        QSKIP(qPrintable("FUSE is not usable here: " + mount.error()));
    PictureFolder::Scope scope = treeScope(mount.path() + "/" + PhotoLibrary::kPictures);
    scope.bSubfolders = subfolders;
    const TreeCheckEvery always(0);
    mount.clearRequests();
    QElapsedTimer listingTime;
    listingTime.start();
    const PictureFolder folder(scope);
    const qint64 iListingMs = listingTime.elapsed();
    QCOMPARE(folder.files().size(), subfolders ? folders * 10 : 0);
    const QStringList listing = mount.requests();
    const QHash<QString, int> counts = countByRequest(listing);
    for (auto count = counts.begin(); count != counts.end(); ++count)
        QVERIFY2(count.value() == 1,
                 qPrintable(QString("%1 times: %2").arg(count.value()).arg(count.key())));
    // Looking up, opening, reading and closing each folder, and the folders above the
    // library once.
    const int iFolders = folder.listedFolders();
    QVERIFY2(listing.size() <= 4 * iFolders + 8,
             qPrintable(QString("%1 requests for %2 folders: %3")
                            .arg(listing.size())
                            .arg(iFolders)
                            .arg(listing.mid(0, 40).join(", "))));
    qInfo("listing: %d requests for %d folders", int(listing.size()), iFolders);

    // Past the rest after a listing, so that the folders' times are looked at.
    QTest::qWait(int(10 * iListingMs + 200));
    mount.clearRequests();
    QVERIFY(!folder.isWorthListing(scope));
    const QStringList check = mount.requests();
    qInfo("check: %d requests", int(check.size()));
    QVERIFY2(check.size() >= iFolders && check.size() <= listing.size(),
             qPrintable(QString("%1 requests to check %2 folders listed with %3: %4")
                            .arg(check.size())
                            .arg(iFolders)
                            .arg(listing.size())
                            .arg(check.mid(0, 40).join(", "))));
}

void TestLibrary::listingStaysInside_data()
{
    // Where a link among the photos leads, as an absolute path or under the test's folder.
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("underTest");
    QTest::newRow("a link to /") << "/" << false;
    QTest::newRow("a link to the folder that holds the library") << "." << true;
    QTest::newRow("a link to the library itself") << PhotoLibrary::kPictures << true;
    QTest::newRow("a link to /proc") << "/proc" << false;
    QTest::newRow("a link to /sys") << "/sys" << false;
}

// A tree with a link that would lead the listing out over the disk, into the kernel's own
// files or back into itself: the library's photos, its own folders, and nothing else.
void TestLibrary::listingStaysInside()
{
    QFETCH(QString, target);
    QFETCH(bool, underTest);
    QTemporaryDir dir(PhotoLibrary::scratchTemplate());
    QVERIFY(dir.isValid());
    const QString sFolder = dir.filePath(PhotoLibrary::kPictures);
    QVERIFY(PhotoLibrary::makeShare(dir.path(), 2, 3));
    if (!QFileInfo(target).exists() && !underTest)
        QSKIP(qPrintable(target + " is not there"));
    QVERIFY(QFile::link(underTest ? dir.filePath(target) : target, sFolder + "/2000/link"));
    const PictureFolder folder(treeScope(sFolder));
    QCOMPARE(folder.files().size(), 6);
    for (const QString &sFile : folder.files())
        QVERIFY2(sFile.startsWith("2000/event-"), qPrintable(sFile));
    // The library, its year and its two events.
    QCOMPARE(folder.listedFolders(), 4);
}

QTEST_MAIN(TestLibrary)
#include "tst_library.moc"
