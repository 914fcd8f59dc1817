#include "BookProbe.h"
#include "PictureFixtures.h"
#include "SaverProcess.h"
#include "Screenshot.h"

#include "book/PictureFolder.h"
#include "book/PictureLoader.h"
#include "book/QtBook.h"
#include "book/SettingsFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include <sys/time.h>
#include <unistd.h>

namespace
{

// Marks a page that must be the generated page with its number.
const QString kNumbered = "#";

QStringList numberedPages()
{
    return QStringList{kNumbered, kNumbered, kNumbered, kNumbered, kNumbered};
}

constexpr int kChannelTolerance = 12;

bool isNear(const QColor &_actual, const QColor &_expected)
{
    return qAbs(_actual.red() - _expected.red()) <= kChannelTolerance &&
           qAbs(_actual.green() - _expected.green()) <= kChannelTolerance &&
           qAbs(_actual.blue() - _expected.blue()) <= kChannelTolerance;
}

QString describe(const QColor &_color)
{
    return QString("rgb(%1, %2, %3)").arg(_color.red()).arg(_color.green()).arg(_color.blue());
}

// A colour far from white, black and from every other colour of the palette.
QColor paletteColor(const int &_iIndex)
{
    static const QColor kPalette[] = {
        QColor(220, 30, 30),  QColor(30, 180, 40),  QColor(40, 60, 220),  QColor(230, 200, 20),
        QColor(200, 40, 200), QColor(20, 190, 200), QColor(240, 120, 20), QColor(120, 60, 20),
    };
    return kPalette[_iIndex % int(sizeof kPalette / sizeof kPalette[0])];
}

QColor pixelAt(const QImage &_image, const double &_dX, const double &_dY)
{
    return _image.pixelColor(int(_dX * (_image.width() - 1)), int(_dY * (_image.height() - 1)));
}

bool isPicture(const QString &_sName)
{
    static const QStringList kSuffixes{"bmp", "gif", "jpg", "jpeg", "png"};
    return kSuffixes.contains(QFileInfo(_sName).suffix().toLower());
}

// Makes the entries of a folder: a name ending in "/" is a folder, a picture name becomes a
// picture of one colour (palette colour _iFirstColour plus its index in _names), anything
// else some text.
void makeEntries(const QString &_sFolder, const QStringList &_names, const int &_iFirstColour = 0)
{
    QVERIFY(QDir().mkpath(_sFolder));
    for (int i = 0; i < _names.size(); ++i) {
        const QString sPath = _sFolder + "/" + _names.at(i);
        QVERIFY(QDir().mkpath(QFileInfo(sPath).path()));
        if (_names.at(i).endsWith('/'))
            QVERIFY(QDir().mkpath(sPath));
        else if (isPicture(sPath))
            QVERIFY(
                PictureFixtures::writeSolid(sPath, QSize(50, 75), paletteColor(_iFirstColour + i)));
        else
            QVERIFY(PictureFixtures::writeBytes(sPath, "not a picture\n"));
    }
}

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

// Renders frames until the book has drawn _iFrame of them; returns the last one.
QImage renderUntilFrame(QtBook &_book, QSignalSpy &_frames, const int &_iFrame)
{
    QImage frame;
    while (_frames.count() < _iFrame)
        frame = _book.grabFramebuffer();
    return frame;
}

// The colour of the resting right-hand or left-hand page, away from its number.
QColor pageColour(const QImage &_frame, const bool &_bRight)
{
    return _frame.pixelColor(BookProbe::pageSpot(_frame.size(), _bRight));
}

// Sets a file's or folder's modification time an hour back, as if it had been quiet since.
bool ageEntry(const QString &_sPath)
{
    const timeval now{::time(nullptr) - 3600, 0};
    const timeval times[2] = {now, now};
    return ::utimes(QFile::encodeName(_sPath).constData(), times) == 0;
}

using FolderChange = std::function<void(const QString &)>;

} // namespace

Q_DECLARE_METATYPE(FolderChange)

class TestFolder : public QObject
{
    Q_OBJECT

private slots:
    void listing_data();
    void listing();
    void listingOrderIgnoresCase();
    void listingKept_data();
    void listingKept();
    void emptyPathIgnoresWorkingFolder();
    void scaling_data();
    void scaling();
    void undecodable_data();
    void undecodable();
    void oversized_data();
    void oversized();
    void pixelCap();
    void decodedSize_data();
    void decodedSize();
    void largeJpeg_data();
    void largeJpeg();
    void orientation_data();
    void orientation();
    void settingsRoundTrip_data();
    void settingsRoundTrip();
    void settingsUnwritable_data();
    void settingsUnwritable();
    void settingsUnreadable_data();
    void settingsUnreadable();
    void settingsRewriteMalformed();
    void settingsLocation_data();
    void settingsLocation();
    void onScreenPages();
    void onScreenNewFolderAtNextTurn();
    void onScreenDamagedAmongGood();
    void onScreenChangeBetweenTurns_data();
    void onScreenChangeBetweenTurns();
    void programShowsFolder_data();
    void programShowsFolder();

private:
    void checkPages(const QString &_sFolder, const QStringList &_names,
                    const QStringList &_expectedPages);
    QImage grabProgram(const QString &_sIniContent, const QStringList &_pictureNames);
};

void TestFolder::listing_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("pages");

    QTest::newRow("name order ignoring case, wrapping")
        << QStringList{"c.gif", "B.jpg", "a.png"}
        << QStringList{"a.png", "B.jpg", "c.gif", "a.png", "B.jpg"};
    QTest::newRow("upper-case extension listed, others and sub-folders not")
        << QStringList{"PHOTO.JPG", "x.tif", "notes.txt", "sub/d.png", "dir.png/"}
        << QStringList{"PHOTO.JPG", "PHOTO.JPG", "PHOTO.JPG", "PHOTO.JPG", "PHOTO.JPG"};
    QTest::newRow("every extension in any case")
        << QStringList{"e.BMP", "f.jpeg", "g.Png", "h.GIF", "i.JpG"}
        << QStringList{"e.BMP", "f.jpeg", "g.Png", "h.GIF", "i.JpG"};
    QTest::newRow("one picture on every page")
        << QStringList{"only.png"}
        << QStringList{"only.png", "only.png", "only.png", "only.png", "only.png"};
    QTest::newRow("hidden files not listed")
        << QStringList{".hidden.png", "z.png"}
        << QStringList{"z.png", "z.png", "z.png", "z.png", "z.png"};
    QTest::newRow("no pictures") << QStringList{"notes.txt", "x.tif", "sub/d.png"}
                                 << numberedPages();
    QTest::newRow("empty folder") << QStringList{} << numberedPages();
    QTest::newRow("missing folder") << QStringList{"<missing>"} << numberedPages();
}

void TestFolder::listing()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, pages);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString sFolder = dir.filePath("pictures");
    if (names == QStringList{"<missing>"}) {
        names.clear();
        sFolder = dir.filePath("no such folder");
    } else
        QVERIFY(QDir().mkpath(sFolder));
    makeEntries(sFolder, names);
    checkPages(sFolder, names, pages);
}

void TestFolder::checkPages(const QString &_sFolder, const QStringList &_names,
                            const QStringList &_expectedPages)
{
    BookProbe book;
    book.setFilePath(_sFolder);
    BookProbe reference;
    reference.setFilePath(QString());
    for (int page = 0; page < _expectedPages.size(); ++page) {
        const QImage image = *book.pageImage(page);
        const QString &sExpected = _expectedPages.at(page);
        if (sExpected == kNumbered) {
            QVERIFY2(image == *reference.pageImage(page),
                     qPrintable(QString("page %1 is not the numbered page").arg(page)));
            continue;
        }
        QCOMPARE(image.size(), QSize(500, 750));
        const QColor expected = paletteColor(int(_names.indexOf(sExpected)));
        const QColor actual = pixelAt(image, 0.5, 0.5);
        QVERIFY2(isNear(actual, expected),
                 qPrintable(QString("page %1 shows %2, expected %3 of %4")
                                .arg(page)
                                .arg(describe(actual), describe(expected), sExpected)));
    }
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
    QTest::addColumn<FolderChange>("change");
    QTest::addColumn<bool>("aged");
    QTest::addColumn<bool>("kept");
    const FolderChange nothing = [](const QString &) {};
    QTest::newRow("nothing changed") << nothing << true << true;
    QTest::newRow("picture rewritten under its name") << FolderChange([](const QString &_sFolder) {
        PictureFixtures::writeSolid(_sFolder + "/b.png", QSize(9, 9), Qt::red);
    }) << true << true;
    QTest::newRow("picture added") << FolderChange([](const QString &_sFolder) {
        PictureFixtures::writeSolid(_sFolder + "/c.png", QSize(9, 9), Qt::red);
    }) << true << false;
    QTest::newRow("picture removed")
        << FolderChange([](const QString &_sFolder) { QFile::remove(_sFolder + "/a.png"); }) << true
        << false;
    QTest::newRow("picture renamed") << FolderChange([](const QString &_sFolder) {
        QFile::rename(_sFolder + "/a.png", _sFolder + "/z.png");
    }) << true << false;
    QTest::newRow("folder removed")
        << FolderChange([](const QString &_sFolder) { QDir(_sFolder).removeRecursively(); }) << true
        << false;
    // Its time may not move with a change in the same tick of the file system's clock.
    QTest::newRow("folder changed just before listing") << nothing << false << false;
}

// A listing stands for its folder for as long as no name there was added, removed or
// renamed.
void TestFolder::listingKept()
{
    QFETCH(FolderChange, change);
    QFETCH(bool, aged);
    QFETCH(bool, kept);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFolder = dir.filePath("pictures");
    makeEntries(sFolder, {"a.png", "b.png"});
    if (aged)
        QVERIFY(ageEntry(sFolder));
    const PictureFolder folder(sFolder);
    QCOMPARE(folder.files(), (QStringList{"a.png", "b.png"}));
    QCOMPARE(folder.isCurrent(sFolder), aged);
    QVERIFY(!folder.isCurrent(dir.path()));
    change(sFolder);
    QCOMPARE(folder.isCurrent(sFolder), kept);
    // A listing made just after a change is made again only once the clock has moved on.
    QCOMPARE(folder.isWorthListing(sFolder), aged && !kept);
    if (kept)
        QCOMPARE(PictureFolder(sFolder).files(), folder.files());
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
    const QImage page = *book.pageImage(0);
    QVERIFY(QDir::setCurrent(sWorking));
    QCOMPARE(page.size(), QSize(500, 750));
    QVERIFY2(!isNear(pixelAt(page, 0.5, 0.2), paletteColor(0)),
             "an empty path showed a picture of the working folder");
}

void TestFolder::scaling_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("small square scaled up")
        << QSize(250, 250) << QByteArray("png") << QSize(500, 500);
    QTest::newRow("page size unchanged") << QSize(500, 750) << QByteArray("png") << QSize(500, 750);
    QTest::newRow("landscape photo") << QSize(1600, 1200) << QByteArray("jpg") << QSize(500, 375);
    QTest::newRow("portrait twice the page")
        << QSize(1000, 1500) << QByteArray("bmp") << QSize(500, 750);
    QTest::newRow("24 megapixel photo")
        << QSize(6000, 4000) << QByteArray("jpg") << QSize(500, 333);
    QTest::newRow("24 megapixel png") << QSize(4000, 6000) << QByteArray("png") << QSize(500, 750);
    QTest::newRow("wide strip") << QSize(2000, 100) << QByteArray("png") << QSize(500, 25);
    QTest::newRow("tall strip") << QSize(100, 2000) << QByteArray("jpg") << QSize(37, 750);
    QTest::newRow("odd sizes") << QSize(333, 777) << QByteArray("bmp") << QSize(321, 750);
}

void TestFolder::scaling()
{
    QFETCH(QSize, source);
    QFETCH(QByteArray, format);
    QFETCH(QSize, expected);
    QCOMPARE(QImage(source, QImage::Format_RGB32)
                 .scaled(500, 750, Qt::KeepAspectRatio, Qt::FastTransformation)
                 .size(),
             expected);

    // Left half red, right half blue: the page must keep the halves where they were.
    QImage picture(source, QImage::Format_RGB32);
    picture.fill(paletteColor(0));
    QPainter painter(&picture);
    painter.fillRect(
        QRect(source.width() / 2, 0, source.width() - source.width() / 2, source.height()),
        paletteColor(2));
    painter.end();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(picture.save(dir.filePath("picture." + format), nullptr, 95));

    BookProbe book;
    book.setFilePath(dir.path());
    const QImage page = *book.pageImage(0);
    QCOMPARE(page.size(), expected);
    QVERIFY(isNear(pixelAt(page, 0.2, 0.5), paletteColor(0)));
    QVERIFY(isNear(pixelAt(page, 0.8, 0.5), paletteColor(2)));
}

void TestFolder::undecodable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty file") << "empty";
    QTest::newRow("png cut inside its data") << "truncated png";
    QTest::newRow("jpeg cut inside its header") << "truncated jpeg";
    QTest::newRow("text with a picture's extension") << "text";
    QTest::newRow("random bytes") << "random";
    QTest::newRow("bmp header without pixels") << "bmp header";
}

void TestFolder::undecodable()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A palette picture of exactly the page size comes back in a format that a painter
    // cannot draw on; the numbered page after it must be painted all the same.
    QImage palette(500, 750, QImage::Format_RGB32);
    palette.fill(paletteColor(0));
    QVERIFY(palette.convertToFormat(QImage::Format_Indexed8).save(dir.filePath("a.png")));
    QVERIFY(
        PictureFixtures::writeGradient(dir.filePath("source.jpg.keep"), QSize(800, 600), 1, "jpg"));
    QVERIFY(PictureFixtures::writeSolid(dir.filePath("source.png.keep"), QSize(800, 600), Qt::green,
                                        "png"));
    const QString sBad = dir.filePath("b.png");
    if (kind == "empty")
        QVERIFY(PictureFixtures::writeBytes(sBad, QByteArray()));
    else if (kind == "truncated png")
        QVERIFY(PictureFixtures::writeTruncated(dir.filePath("source.png.keep"), sBad, 200));
    else if (kind == "truncated jpeg")
        QVERIFY(PictureFixtures::writeTruncated(dir.filePath("source.jpg.keep"), sBad, 300));
    else if (kind == "text")
        QVERIFY(PictureFixtures::writeBytes(sBad, "FilePath=C:\\nothing here\n"));
    else if (kind == "random") {
        QByteArray bytes(4096, 0);
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        QVERIFY(PictureFixtures::writeBytes(sBad, bytes));
    } else if (kind == "bmp header")
        QVERIFY(
            PictureFixtures::writeOversizedHeader(dir.filePath("b.bmp"), "bmp", QSize(100, 50)));
    checkPages(dir.path(), {"a.png"}, {"a.png", kNumbered, "a.png", kNumbered, "a.png"});
}

void TestFolder::oversized_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("claimed");
    QTest::addColumn<bool>("bomb");

    QTest::newRow("png claiming 60000 x 60000")
        << QByteArray("png") << QSize(60000, 60000) << false;
    QTest::newRow("gif claiming 60000 x 60000")
        << QByteArray("gif") << QSize(60000, 60000) << false;
    QTest::newRow("bmp claiming 16384 x 16384")
        << QByteArray("bmp") << QSize(16384, 16384) << false;
    // Just over the cap, these decode without complaint when nothing stops them.
    QTest::newRow("gif claiming 9000 x 9000") << QByteArray("gif") << QSize(9000, 9000) << false;
    QTest::newRow("valid png of 9000 x 9000") << QByteArray("png") << QSize(9000, 9000) << true;
}

void TestFolder::oversized()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, claimed);
    QFETCH(bool, bomb);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(PictureFixtures::writeSolid(dir.filePath("a.png"), QSize(50, 75), paletteColor(0)));
    const QString sHuge = dir.filePath("b." + format);
    if (bomb)
        QVERIFY(PictureFixtures::writePngBomb(sHuge, claimed));
    else
        QVERIFY(PictureFixtures::writeOversizedHeader(sHuge, format, claimed));
    QVERIFY(PictureLoader(QSize(500, 750)).load(sHuge).isNull());
    checkPages(dir.path(), {"a.png"}, {"a.png", kNumbered, "a.png", kNumbered});
}

void TestFolder::pixelCap()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFile = dir.filePath("picture.png");
    QVERIFY(PictureFixtures::writeSolid(sFile, QSize(300, 200), paletteColor(3)));
    QCOMPARE(PictureLoader(QSize(500, 750), 300 * 200).load(sFile).size(), QSize(500, 333));
    QVERIFY(PictureLoader(QSize(500, 750), 300 * 200 - 1).load(sFile).isNull());
    // The cap lets a 24-megapixel photo through, and the largest JPEG there is.
    QVERIFY(PictureLoader::kMaxPixels >= 6000 * 4000);
    QVERIFY(PictureLoader::decodedPixels("jpeg", QSize(65500, 65500), QSize(500, 500)) <=
            PictureLoader::kMaxPixels);
}

void TestFolder::decodedSize_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("read");
    QTest::addColumn<qint64>("pixels");
    QTest::newRow("jpeg at an eighth")
        << QByteArray("jpeg") << QSize(12000, 9000) << QSize(500, 375) << qint64(1500 * 1125);
    QTest::newRow("jpeg at a quarter")
        << QByteArray("jpeg") << QSize(2400, 1800) << QSize(500, 375) << qint64(600 * 450);
    QTest::newRow("jpeg at a half, rounded up")
        << QByteArray("jpeg") << QSize(1001, 751) << QSize(500, 375) << qint64(501 * 376);
    QTest::newRow("jpeg too small to reduce")
        << QByteArray("jpeg") << QSize(900, 700) << QSize(500, 375) << qint64(900 * 700);
    QTest::newRow("largest jpeg") << QByteArray("jpeg") << QSize(65500, 65500) << QSize(500, 500)
                                  << qint64(8188) * 8188;
    QTest::newRow("png at full size")
        << QByteArray("png") << QSize(12000, 9000) << QSize(500, 375) << qint64(12000) * 9000;
    QTest::newRow("gif at full size")
        << QByteArray("gif") << QSize(9000, 9000) << QSize(500, 500) << qint64(9000) * 9000;
}

void TestFolder::decodedSize()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, stored);
    QFETCH(QSize, read);
    QFETCH(qint64, pixels);
    QCOMPARE(PictureLoader::decodedPixels(format, stored, read), pixels);
}

void TestFolder::largeJpeg_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<qint64>("maxPixels");
    QTest::addColumn<QSize>("expected");
    const qint64 iCap = PictureLoader::kMaxPixels;
    QTest::newRow("108 megapixels, as phones take them")
        << QSize(12000, 9000) << iCap << QSize(500, 375);
    QTest::newRow("200 megapixels") << QSize(16384, 12288) << iCap << QSize(500, 375);
    QTest::newRow("200 megapixels, portrait") << QSize(12288, 16384) << iCap << QSize(500, 666);
    // The cap bounds what is decoded: 1500 x 1125 at an eighth of the size.
    QTest::newRow("cap at the reduced size")
        << QSize(12000, 9000) << qint64(1500 * 1125) << QSize(500, 375);
    QTest::newRow("too big even at an eighth")
        << QSize(12000, 9000) << qint64(1500 * 1125 - 1) << QSize(0, 0);
}

void TestFolder::largeJpeg()
{
    QFETCH(QSize, stored);
    QFETCH(qint64, maxPixels);
    QFETCH(QSize, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFile = dir.filePath("photo.jpg");
    QVERIFY(PictureFixtures::writeFlatJpeg(sFile, stored));
    const QImage picture = PictureLoader(QSize(500, 750), maxPixels).load(sFile);
    QCOMPARE(picture.size(), expected);
    if (maxPixels != PictureLoader::kMaxPixels)
        return;
    BookProbe book;
    book.setFilePath(dir.path());
    const QImage page = *book.pageImage(0);
    QCOMPARE(page.size(), expected);
    QVERIFY2(isNear(pixelAt(page, 0.5, 0.5), QColor(128, 128, 128)),
             qPrintable(describe(pixelAt(page, 0.5, 0.5))));
}

void TestFolder::orientation_data()
{
    // The stored picture is the upright one turned clockwise, then mirrored; the tag says
    // how to bring it back.
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("degrees");
    QTest::addColumn<bool>("mirrorHorizontally");
    QTest::addColumn<bool>("mirrorVertically");
    QTest::newRow("1 upright") << 1 << 0 << false << false;
    QTest::newRow("2 mirrored") << 2 << 0 << true << false;
    QTest::newRow("3 upside down") << 3 << 180 << false << false;
    QTest::newRow("4 mirrored upside down") << 4 << 0 << false << true;
    QTest::newRow("5 transposed") << 5 << 90 << true << false;
    QTest::newRow("6 phone held upright") << 6 << 270 << false << false;
    QTest::newRow("7 transverse") << 7 << 90 << false << true;
    QTest::newRow("8 phone held the other way up") << 8 << 90 << false << false;
}

void TestFolder::orientation()
{
    QFETCH(int, tag);
    QFETCH(int, degrees);
    QFETCH(bool, mirrorHorizontally);
    QFETCH(bool, mirrorVertically);
    // Upright: blue top left, green top right, red below.
    QImage upright(300, 200, QImage::Format_RGB32);
    upright.fill(paletteColor(0));
    QPainter painter(&upright);
    painter.fillRect(0, 0, 150, 100, paletteColor(2));
    painter.fillRect(150, 0, 150, 100, paletteColor(1));
    painter.end();
    const QImage stored = upright.transformed(QTransform().rotate(degrees))
                              .mirrored(mirrorHorizontally, mirrorVertically);
    QBuffer buffer;
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(stored.save(&buffer, "jpg", 95));
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(PictureFixtures::writeBytes(dir.filePath("photo.jpg"),
                                        PictureFixtures::withOrientation(buffer.data(), tag)));

    BookProbe book;
    book.setFilePath(dir.path());
    const QImage page = *book.pageImage(0);
    QCOMPARE(page.size(), QSize(500, 333));
    const struct {
        double dX, dY;
        QColor color;
    } looks[] = {
        {0.25, 0.25, paletteColor(2)}, {0.75, 0.25, paletteColor(1)}, {0.5, 0.75, paletteColor(0)}};
    for (const auto &look : looks)
        QVERIFY2(
            isNear(pixelAt(page, look.dX, look.dY), look.color),
            qPrintable(QString("at (%1, %2): %3, expected %4")
                           .arg(look.dX)
                           .arg(look.dY)
                           .arg(describe(pixelAt(page, look.dX, look.dY)), describe(look.color))));
}

void TestFolder::settingsRoundTrip_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain") << QString("/home/user/Pictures");
    QTest::newRow("spaces and non-ASCII")
        << QString::fromUtf8("/tmp/Fotos Sommer 2024/Ærø – Ĳsselmeer ☃ 写真");
    QTest::newRow("Windows folder") << QString::fromUtf8("C:\\Users\\Zoë\\Bilder mit Leerzeichen");
    QTest::newRow("INI syntax characters") << QString("/a;b=c\"d\"/[e]/%f,g");
    QTest::newRow("leading and trailing spaces") << QString("  /spaced  ");
}

void TestFolder::settingsRoundTrip()
{
    QFETCH(QString, path);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sIni = dir.filePath("Pavona.ini");
    QVERIFY(SettingsFile::writeFilePath(sIni, "/some/older/value"));
    QVERIFY(SettingsFile::writeFilePath(sIni, path));
    QCOMPARE(SettingsFile::readFilePath(sIni), path);

    QFile file(sIni);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).trimmed(), QByteArray("[General]"));
    QVERIFY2(lines.at(1).startsWith("FilePath="), lines.at(1).constData());
}

void TestFolder::settingsUnwritable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("settings file is a folder") << "folder";
    QTest::newRow("read-only settings file") << "read-only file";
    QTest::newRow("read-only folder") << "read-only folder";
}

void TestFolder::settingsUnwritable()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sIni = dir.filePath("Pavona.ini");
    if (kind == "folder")
        QVERIFY(QDir().mkpath(sIni));
    else {
        if (geteuid() == 0)
            QSKIP("root may write whatever the permissions say");
        QVERIFY(SettingsFile::writeFilePath(sIni, "/old"));
        if (kind == "read-only file")
            QVERIFY(QFile::setPermissions(sIni, QFile::ReadOwner));
        else
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    }
    const bool bWritten = SettingsFile::writeFilePath(sIni, "/new/folder");
    // Read the bytes: QSettings keeps an unsaved value in memory for the same file.
    QFile file(sIni);
    const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!bWritten);
    QVERIFY(!content.contains("/new/folder"));
}

void TestFolder::settingsUnreadable_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    QTest::newRow("well formed") << QByteArray("[General]\nFilePath=/pictures\n") << "/pictures";
    QTest::newRow("written on Windows")
        << QByteArray("[General]\r\nFilePath=C:\\\\Bilder\r\n") << "C:\\Bilder";
    QTest::newRow("missing file") << QByteArray("<missing>") << QString();
    QTest::newRow("settings file is a folder") << QByteArray("<folder>") << QString();
    // A value that was read is used, whatever else the file holds.
    QTest::newRow("section never closed")
        << QByteArray("[General\nFilePath=/pictures\n") << "/pictures";
    QTest::newRow("stray line after the value")
        << QByteArray("[General]\nFilePath=/pictures\nthis line has no equals sign\n")
        << "/pictures";
    QTest::newRow("stray line before the section")
        << QByteArray("stray\n[General]\nFilePath=/pictures\n") << "/pictures";
    QTest::newRow("broken section after the value")
        << QByteArray("[General]\nFilePath=/pictures\n[broken\n") << "/pictures";
    QTest::newRow("binary junk") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << QString();
    QTest::newRow("no such key") << QByteArray("[General]\nOther=/pictures\n") << QString();
    QTest::newRow("key in another section")
        << QByteArray("[Other]\nFilePath=/pictures\n") << QString();
}

void TestFolder::settingsUnreadable()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sIni = dir.filePath("Pavona.ini");
    if (content == "<folder>")
        QVERIFY(QDir().mkpath(sIni));
    else if (content != "<missing>")
        QVERIFY(PictureFixtures::writeBytes(sIni, content));
    QCOMPARE(SettingsFile::readFilePath(sIni), expected);
    // Reading never creates the file.
    if (content == "<missing>")
        QVERIFY(!QFile::exists(sIni));
}

void TestFolder::settingsRewriteMalformed()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sIni = dir.filePath("Pavona.ini");
    QVERIFY(PictureFixtures::writeBytes(sIni, "[General]\nFilePath=/old\ngarbage line\n"));
    QVERIFY(SettingsFile::writeFilePath(sIni, "/new"));
    QCOMPARE(SettingsFile::readFilePath(sIni), QString("/new"));
}

void TestFolder::settingsLocation_data()
{
    QTest::addColumn<bool>("bBeside");
    // XDG_CONFIG_HOME: null for unset; "TMP" stands for the test's folder.
    QTest::addColumn<QString>("sConfigHome");
    // HOME, likewise; "TMP/file/home" lies under a plain file and cannot be made.
    QTest::addColumn<QString>("sHome");
    QTest::addColumn<QString>("sExpected");
    const QString sUnset;
    QTest::newRow("beside the program, variable set") << true << "TMP/config"
                                                      << "TMP/home"
                                                      << "TMP/program/Pavona.ini";
    QTest::newRow("beside the program, variable unset") << true << sUnset << "TMP/home"
                                                        << "TMP/program/Pavona.ini";
    QTest::newRow("variable set") << false << "TMP/config"
                                  << "TMP/home"
                                  << "TMP/config/pavona/Pavona.ini";
    QTest::newRow("variable empty") << false << ""
                                    << "TMP/home"
                                    << "TMP/home/.config/pavona/Pavona.ini";
    QTest::newRow("variable unset") << false << sUnset << "TMP/home"
                                    << "TMP/home/.config/pavona/Pavona.ini";
    QTest::newRow("home cannot be made") << false << sUnset << "TMP/file/home"
                                         << "TMP/file/home/.config/pavona/Pavona.ini";
}

void TestFolder::settingsLocation()
{
    QFETCH(bool, bBeside);
    QFETCH(QString, sConfigHome);
    QFETCH(QString, sHome);
    QFETCH(QString, sExpected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sProgram = dir.filePath("program");
    QVERIFY(QDir().mkpath(sProgram));
    QVERIFY(PictureFixtures::writeBytes(dir.filePath("file"), "not a folder"));
    if (bBeside)
        QVERIFY(SettingsFile::writeFilePath(sProgram + "/Pavona.ini", "/beside"));
    qputenv("HOME", sHome.replace("TMP", dir.path()).toUtf8());
    if (sConfigHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", sConfigHome.replace("TMP", dir.path()).toUtf8());

    const QString sLocation = SettingsFile::location(sProgram);
    QCOMPARE(sLocation, sExpected.replace("TMP", dir.path()));
    // The first write makes the folder; one that cannot be made is a failed write.
    const bool bWritable = !sHome.contains("/file/");
    QCOMPARE(SettingsFile::writeFilePath(sLocation, "/new"), bWritable);
    QCOMPARE(SettingsFile::readFilePath(sLocation), bWritable ? "/new" : QString());
    QCOMPARE(SettingsFile::location(sProgram), sLocation);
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
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("right250");
    QTest::addColumn<int>("left303");
    QTest::addColumn<int>("left350");
    QTest::addColumn<int>("right350");
    QTest::newRow("nothing changes") << "none" << 4 << 3 << 5 << 0;
    // x.bmp and y.bmp in colours 6 and 7: pages 3 to 6 show y, x, y, x.
    QTest::newRow("another folder") << "folder" << 6 << 7 << 7 << 6;
    QTest::newRow("front page's file rewritten, same size") << "rewrite f4.bmp" << 7 << 3 << 5 << 0;
    QTest::newRow("under page's file rewritten, same size") << "rewrite f3.bmp" << 4 << 7 << 5 << 0;
    QTest::newRow("back page's file damaged") << "damage f5.bmp" << 4 << 3 << -1 << 0;
    // Five files left: pages 3 to 6 show f4, f5, f1, f2.
    QTest::newRow("file removed before them") << "remove f0.bmp" << 5 << 4 << 1 << 2;
    // Seven files, a.bmp (colour 6) first: pages 3 to 6 show f2, f3, f4, f5.
    QTest::newRow("file added before them") << "add a.bmp" << 3 << 2 << 4 << 5;
}

void TestFolder::onScreenChangeBetweenTurns()
{
    QFETCH(QString, change);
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
    // The frame count is the program's: every row leaves it at a whole number of turns.
    const auto alignTurns = qScopeGuard([&] { renderUntilFrame(book, frames, 400); });
    QVERIFY(showStill(book));
    renderUntilFrame(book, frames, 150);
    // Time enough for anything prepared ahead to be ready before the folder changes.
    QTest::qWait(500);

    const QString sVerb = change.section(' ', 0, 0);
    const QString sFile = sFolder + "/" + change.section(' ', 1);
    if (sVerb == "folder")
        book.setFilePath(dir.filePath("other"));
    else if (sVerb == "rewrite") {
        // Same size, other colour and a modification time of its own.
        const QDateTime modified = QFileInfo(sFile).lastModified();
        QVERIFY(PictureFixtures::writeSolid(sFile, QSize(50, 75), paletteColor(7)));
        QFile file(sFile);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified.addSecs(10), QFileDevice::FileModificationTime));
    } else if (sVerb == "damage")
        QVERIFY(PictureFixtures::writeBytes(sFile, "no picture here\n"));
    else if (sVerb == "remove")
        QVERIFY(QFile::remove(sFile));
    else if (sVerb == "add")
        QVERIFY(PictureFixtures::writeSolid(sFile, QSize(50, 75), paletteColor(6)));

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

void TestFolder::programShowsFolder_data()
{
    // "<written>": the settings file is written by the book's own settings code.
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QStringList>("pictures");
    QTest::addColumn<QColor>("right");
    QTest::newRow("folder of pictures") << "[General]\nFilePath=%1\n"
                                        << QStringList{"one.png"} << paletteColor(0);
    QTest::newRow("folder with non-ASCII name, written")
        << "<written>" << QStringList{"one.jpg"} << paletteColor(0);
    QTest::newRow("no settings file") << QString() << QStringList{"one.png"} << QColor(Qt::white);
    QTest::newRow("folder without pictures") << "[General]\nFilePath=%1\n"
                                             << QStringList{"notes.txt"} << QColor(Qt::white);
    QTest::newRow("missing folder") << "[General]\nFilePath=%1/gone\n"
                                    << QStringList{"one.png"} << QColor(Qt::white);
    QTest::newRow("stray malformed line beside the folder")
        << "[General]\nFilePath=%1\nstray line\n"
        << QStringList{"one.png"} << paletteColor(0);
    QTest::newRow("settings file without the key") << "[General]\nOther=%1\nstray line\n"
                                                   << QStringList{"one.png"} << QColor(Qt::white);
}

void TestFolder::programShowsFolder()
{
    QFETCH(QString, ini);
    QFETCH(QStringList, pictures);
    QFETCH(QColor, right);
    const QImage screen = grabProgram(ini, pictures);
    QVERIFY(!screen.isNull());
    const QColor actual = pageColour(screen, true);
    QVERIFY2(
        isNear(actual, right),
        qPrintable(QString("right page %1, expected %2").arg(describe(actual), describe(right))));
}

// Runs a copy of the program full screen from a folder of its own, with _sIniContent (%1
// standing for the picture folder) as its settings file, and grabs the screen once the
// book shows.
QImage TestFolder::grabProgram(const QString &_sIniContent, const QStringList &_pictureNames)
{
    SaverProcess saver;
    const QDir dir(saver.folder());
    const bool bWritten = _sIniContent == "<written>";
    // Qt's INI format escapes what is not ASCII; a file written by hand stays ASCII.
    const QString sPictures =
        dir.filePath(bWritten ? QString::fromUtf8("Meine Bilder é ☃") : QString("Meine Bilder"));
    makeEntries(sPictures, _pictureNames);
    const QString sIni = dir.filePath("Pavona.ini");
    if (bWritten && !SettingsFile::writeFilePath(sIni, sPictures))
        return QImage();
    if (!bWritten && !_sIniContent.isEmpty() &&
        !PictureFixtures::writeBytes(sIni, _sIniContent.arg(sPictures).toUtf8()))
        return QImage();

    saver.start({"/s"});
    // The book shows from its first frame; wait until something but black covers the
    // right-hand page, then give it a few more frames.
    QImage screen;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 15000) {
        QTest::qWait(200);
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        if (pageColour(screen, true) != QColor(Qt::black)) {
            QTest::qWait(300);
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            break;
        }
    }
    Screenshot::save(screen,
                     "folder-program-" + QString(QTest::currentDataTag()).replace(' ', '-'));
    return screen;
}

QTEST_MAIN(TestFolder)
#include "tst_folder.moc"
