#include "BookProbe.h"
#include "FolderPages.h"
#include "PictureFixtures.h"
#include "Screenshot.h"

#include "book/BookLeaf.h"
#include "book/pictures/PictureDecoders.h"
#include "book/pictures/PictureLoader.h"
#include "book/pictures/PictureOrder.h"
#include "book/pictures/PicturePrefetcher.h"
#include "book/pictures/PictureWorker.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <functional>
#include <future>
#include <numeric>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Writes a file that is no picture into a folder.
using BadFile = std::function<bool(const QDir &)>;

// Makes the entry (given) that is no regular file, in a folder that holds a FIFO "fifo".
using OddEntry = std::function<bool(const QString &, const QDir &)>;

OddEntry linkTo(const QString &_sTarget)
{
    return [_sTarget](const QString &_sEntry, const QDir &_dir) {
        return QFile::link(_sTarget.startsWith('/') ? _sTarget : _dir.filePath(_sTarget), _sEntry);
    };
}

// Lets a reader that waits for a FIFO's writer go: a writer that comes and leaves at once.
void releaseFifo(const QString &_sFifo)
{
    const int iFd = ::open(QFile::encodeName(_sFifo).constData(), O_WRONLY | O_NONBLOCK);
    if (iFd >= 0)
        ::close(iFd);
}

// 4 KiB that follow no format.
QByteArray scatteredBytes()
{
    QByteArray bytes(4096, 0);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919 + 13) % 251);
    return bytes;
}

// A small TIFF written by Qt whose header then claims _size: its width and height entries are
// rewritten in place.
bool writeTiffClaiming(const QString &_sPath, const QSize &_size)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "tiff"))
        return false;
    QByteArray bytes = buffer.data();
    // Little-endian: "II", 42, the first directory's offset, then its entries of 12 bytes:
    // tag, type (3 short, 4 long), count, value.
    const auto read = [&bytes](const int &_iAt, const int &_iSize) {
        quint32 iValue = 0;
        for (int i = _iSize - 1; i >= 0; --i)
            iValue = iValue << 8 | quint8(bytes.at(_iAt + i));
        return iValue;
    };
    if (!bytes.startsWith("II"))
        return false;
    const int iDirectory = int(read(4, 4));
    int iFound = 0;
    for (int i = 0; i < int(read(iDirectory, 2)); ++i) {
        const int iEntry = iDirectory + 2 + 12 * i;
        const quint32 iTag = read(iEntry, 2);
        if (iTag != 256 && iTag != 257)
            continue;
        const quint32 iValue = quint32(iTag == 256 ? _size.width() : _size.height());
        const int iBytes = read(iEntry + 2, 2) == 3 ? 2 : 4;
        for (int b = 0; b < iBytes; ++b)
            bytes[iEntry + 8 + b] = char(iValue >> (8 * b));
        ++iFound;
    }
    return iFound == 2 && PictureFixtures::writeBytes(_sPath, bytes);
}

// The places on a page where a fit is looked at, as fractions of its width and height.
struct Spot {
    const char *pName;
    double dX;
    double dY;
};
constexpr Spot kSpots[] = {
    {"top", 0.5, 0.02},   {"bottom", 0.5, 0.98}, {"left", 0.02, 0.5},
    {"right", 0.98, 0.5}, {"centre", 0.5, 0.5},
};

// The colours of a banded picture: a band a tenth as deep along each edge, the rest in the
// middle's colour.
enum Band { Top, Bottom, Left, Right, Middle, White };

QColor bandColor(const int &_iBand)
{
    return _iBand == White ? QColor(Qt::white) : FolderPages::paletteColor(_iBand);
}

QImage banded(const QSize &_size)
{
    QImage picture(_size, QImage::Format_RGB32);
    picture.fill(bandColor(Middle));
    QPainter painter(&picture);
    const int iDeepX = _size.width() / 10;
    const int iDeepY = _size.height() / 10;
    painter.fillRect(0, 0, _size.width(), iDeepY, bandColor(Top));
    painter.fillRect(0, _size.height() - iDeepY, _size.width(), iDeepY, bandColor(Bottom));
    painter.fillRect(0, 0, iDeepX, _size.height(), bandColor(Left));
    painter.fillRect(_size.width() - iDeepX, 0, iDeepX, _size.height(), bandColor(Right));
    return picture;
}

// The palette colour among the first _iCount that _color shows, or -1.
int paletteIndex(const QColor &_color, const int &_iCount)
{
    for (int i = 0; i < _iCount; ++i)
        if (FolderPages::isNear(_color, FolderPages::paletteColor(i)))
            return i;
    return -1;
}

SaverSettings shuffled(const QString &_sFolder)
{
    SaverSettings settings;
    settings.sFilePath = _sFolder;
    settings.order = SaverSettings::Order::Shuffle;
    return settings;
}

} // namespace

Q_DECLARE_METATYPE(BadFile)
Q_DECLARE_METATYPE(OddEntry)
Q_DECLARE_METATYPE(SaverSettings::Fit)
using Bands = QVector<int>;
Q_DECLARE_METATYPE(Bands)

using namespace FolderPages;

// Pictures read into pages: scaled to the page, damaged or oversized files refused, large
// JPEGs read reduced, Exif orientation applied.
class TestLoader : public QObject
{
    Q_OBJECT

private slots:
    void scaling_data();
    void scaling();
    void undecodable_data();
    void undecodable();
    void oversized_data();
    void oversized();
    void notRegularFile_data();
    void notRegularFile();
    void pixelCap();
    void decodedSize_data();
    void decodedSize();
    void largeJpeg_data();
    void largeJpeg();
    void orientation_data();
    void orientation();
    void allFormatsRefused_data();
    void allFormatsRefused();
    void fit_data();
    void fit();
    void fitOnScreen();
    void fitDecodesNoMoreThanNeeded_data();
    void fitDecodesNoMoreThanNeeded();
    void fitThroughWorker_data();
    void fitThroughWorker();
    void shuffledPasses_data();
    void shuffledPasses();
    void shuffledPages();
    void shuffledUnderPage();
    void picturesKeptOverOtherSettings();
};

void TestLoader::scaling_data()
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

void TestLoader::scaling()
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
    const QImage page = book.pageImage(0);
    QCOMPARE(page.size(), expected);
    QVERIFY(isNear(pixelAt(page, 0.2, 0.5), paletteColor(0)));
    QVERIFY(isNear(pixelAt(page, 0.8, 0.5), paletteColor(2)));
}

void TestLoader::undecodable_data()
{
    // Writes the bad file into the folder, beside a.png and the good sources to cut from.
    QTest::addColumn<BadFile>("write");
    QTest::newRow("empty file") << BadFile([](const QDir &_dir) {
        return PictureFixtures::writeBytes(_dir.filePath("b.png"), QByteArray());
    });
    QTest::newRow("png cut inside its data") << BadFile([](const QDir &_dir) {
        return PictureFixtures::writeTruncated(_dir.filePath("source.png.keep"),
                                               _dir.filePath("b.png"), 200);
    });
    QTest::newRow("jpeg cut inside its header") << BadFile([](const QDir &_dir) {
        return PictureFixtures::writeTruncated(_dir.filePath("source.jpg.keep"),
                                               _dir.filePath("b.png"), 300);
    });
    QTest::newRow("text with a picture's extension") << BadFile([](const QDir &_dir) {
        return PictureFixtures::writeBytes(_dir.filePath("b.png"), "FilePath=C:\\nothing here\n");
    });
    QTest::newRow("random bytes") << BadFile([](const QDir &_dir) {
        return PictureFixtures::writeBytes(_dir.filePath("b.png"), scatteredBytes());
    });
    QTest::newRow("bmp header without pixels") << BadFile([](const QDir &_dir) {
        return PictureFixtures::writeOversizedHeader(_dir.filePath("b.bmp"), "bmp", QSize(100, 50));
    });
}

void TestLoader::undecodable()
{
    QFETCH(BadFile, write);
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
    QVERIFY(write(QDir(dir.path())));
    checkPages(dir.path(), {"a.png"}, {"a.png", kNumbered, "a.png", kNumbered, "a.png"});
}

void TestLoader::oversized_data()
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

void TestLoader::oversized()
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

void TestLoader::notRegularFile_data()
{
    QTest::addColumn<OddEntry>("make");
    QTest::newRow("FIFO named like a picture")
        << OddEntry([](const QString &_sEntry, const QDir &) {
               return ::mkfifo(QFile::encodeName(_sEntry).constData(), 0600) == 0;
           });
    QTest::newRow("link to a FIFO") << linkTo("fifo");
    QTest::newRow("link to a link to a FIFO")
        << OddEntry([](const QString &_sEntry, const QDir &_dir) {
               return QFile::link(_dir.filePath("fifo"), _dir.filePath("middle")) &&
                      QFile::link(_dir.filePath("middle"), _sEntry);
           });
    QTest::newRow("link to a device without end") << linkTo("/dev/zero");
    QTest::newRow("link to a folder") << linkTo(".");
    QTest::newRow("dangling link") << linkTo("gone.png");
}

// A name that leads to no regular file gives no picture, at once: a FIFO would block its
// reader until a writer came, and the picture's page with it.
void TestLoader::notRegularFile()
{
    QFETCH(OddEntry, make);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFifo = dir.filePath("fifo");
    QCOMPARE(::mkfifo(QFile::encodeName(sFifo).constData(), 0600), 0);
    const QString sEntry = dir.filePath("z.png");
    QVERIFY(make(sEntry, QDir(dir.path())));
    auto loaded = std::async(std::launch::async,
                             [sEntry] { return PictureLoader(QSize(500, 750)).load(sEntry); });
    // Generous for a loaded machine; a reader that opened the FIFO waits for good.
    const bool bReturned = loaded.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!bReturned) {
        releaseFifo(sFifo);
        releaseFifo(sEntry);
    }
    QVERIFY2(bReturned, "the loader opened what is no regular file and waited for a writer");
    QVERIFY(loaded.get().isNull());
}

void TestLoader::pixelCap()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFile = dir.filePath("picture.png");
    QVERIFY(PictureFixtures::writeSolid(sFile, QSize(300, 200), paletteColor(3)));
    QCOMPARE(PictureLoader(QSize(500, 750), 300 * 200).load(sFile).size(), QSize(500, 333));
    QVERIFY(PictureLoader(QSize(500, 750), 300 * 200 - 1).load(sFile).isNull());
    // The cap lets a 24-megapixel picture through even where nothing decodes it smaller (PNG),
    // and the largest JPEG there is.
    const QString sLarge = dir.filePath("large.png");
    QVERIFY(PictureFixtures::writeSolid(sLarge, QSize(6000, 4000), paletteColor(3)));
    QCOMPARE(PictureLoader(QSize(500, 750)).load(sLarge).size(), QSize(500, 333));
    QVERIFY(PictureLoader::decodedPixels("jpeg", QSize(65500, 65500), QSize(500, 500)) <=
            PictureLoader::kMaxPixels);
}

void TestLoader::decodedSize_data()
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

void TestLoader::decodedSize()
{
    QFETCH(QByteArray, format);
    QFETCH(QSize, stored);
    QFETCH(QSize, read);
    QFETCH(qint64, pixels);
    QCOMPARE(PictureLoader::decodedPixels(format, stored, read), pixels);
}

void TestLoader::largeJpeg_data()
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

void TestLoader::largeJpeg()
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
    const QImage page = book.pageImage(0);
    QCOMPARE(page.size(), expected);
    QVERIFY2(isNear(pixelAt(page, 0.5, 0.5), QColor(128, 128, 128)),
             qPrintable(describe(pixelAt(page, 0.5, 0.5))));
}

void TestLoader::orientation_data()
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

void TestLoader::orientation()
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
    const QImage page = book.pageImage(0);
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

void TestLoader::fit_data()
{
    QTest::addColumn<SaverSettings::Fit>("fit");
    QTest::addColumn<QSize>("source");
    // The band seen at each spot: top, bottom, left, right, centre.
    QTest::addColumn<Bands>("expected");
    using Fit = SaverSettings::Fit;
    const QSize landscape(1200, 600);
    const QSize portrait(600, 1200);
    QTest::newRow("stretch, landscape")
        << Fit::Stretch << landscape << Bands{Top, Bottom, Left, Right, Middle};
    QTest::newRow("stretch, portrait")
        << Fit::Stretch << portrait << Bands{Top, Bottom, Left, Right, Middle};
    // 2:1 on a 3:4 face: the width taken, white above and below.
    QTest::newRow("whole, landscape")
        << Fit::Whole << landscape << Bands{White, White, Left, Right, Middle};
    // 1:2 on a 3:4 face: the height taken, white either side.
    QTest::newRow("whole, portrait")
        << Fit::Whole << portrait << Bands{Top, Bottom, White, White, Middle};
    // The height taken, the sides cut off with their bands.
    QTest::newRow("fill, landscape")
        << Fit::Fill << landscape << Bands{Top, Bottom, Middle, Middle, Middle};
    QTest::newRow("fill, portrait")
        << Fit::Fill << portrait << Bands{Middle, Middle, Left, Right, Middle};
}

// Each fit, read off the page image at its edges and its centre.
void TestLoader::fit()
{
    QFETCH(SaverSettings::Fit, fit);
    QFETCH(QSize, source);
    QFETCH(Bands, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(banded(source).save(dir.filePath("picture.png")));
    BookProbe book;
    SaverSettings settings;
    settings.sFilePath = dir.path();
    settings.fit = fit;
    book.setSaverSettings(settings);
    const QImage page = book.pageImage(0);
    if (fit != SaverSettings::Fit::Stretch)
        QCOMPARE(page.size(), book.pageSize());
    for (int i = 0; i < expected.size(); ++i) {
        const QColor actual = pixelAt(page, kSpots[i].dX, kSpots[i].dY);
        QVERIFY2(isNear(actual, bandColor(expected.at(i))),
                 qPrintable(QString("%1: %2, expected %3")
                                .arg(kSpots[i].pName, describe(actual),
                                     describe(bandColor(expected.at(i))))));
    }
}

// On screen the whole picture keeps its true shape: a square picture drawn whole on the book's
// right-hand page is as wide as it is high, and white above and below.
void TestLoader::fitOnScreen()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(PictureFixtures::writeSolid(dir.filePath("square.png"), QSize(300, 300),
                                        paletteColor(Middle)));
    BookProbe book;
    SaverSettings settings;
    settings.sFilePath = dir.path();
    settings.fit = SaverSettings::Fit::Whole;
    book.setSaverSettings(settings);
    const QRect rect = book.pageRect(true);
    const auto shown = [&book, &rect] {
        const QImage frame = book.nextFrame();
        return isNear(frame.pixel(rect.center()), paletteColor(Middle)) ? frame : QImage();
    };
    QImage frame;
    QTRY_VERIFY_WITH_TIMEOUT(!(frame = shown()).isNull(), 10000);
    Screenshot::save(frame, "book-fit-whole");
    const int iY = rect.center().y();
    const int iX = rect.center().x();
    int iWide = 0;
    for (int x = 0; x < frame.width(); ++x)
        iWide += isNear(frame.pixel(x, iY), paletteColor(Middle));
    int iHigh = 0;
    for (int y = 0; y < frame.height(); ++y)
        iHigh += isNear(frame.pixel(iX, y), paletteColor(Middle));
    QVERIFY2(qAbs(iWide - iHigh) <= 3, qPrintable(QString("%1 x %2").arg(iWide).arg(iHigh)));
    QVERIFY(isNear(frame.pixel(iX, rect.top() + 2), Qt::white));
    QVERIFY(isNear(frame.pixel(iX, rect.bottom() - 2), Qt::white));
}

void TestLoader::fitDecodesNoMoreThanNeeded_data()
{
    QTest::addColumn<SaverSettings::Fit>("fit");
    // Pixels that a 4000 x 2000 JPEG is decoded to for a 500 x 750 page.
    QTest::addColumn<qint64>("iDecoded");
    // Stretched to 500 x 250: an eighth.
    QTest::newRow("stretch") << SaverSettings::Fit::Stretch << qint64(500 * 250);
    // 500 x 281 on the page: a quarter.
    QTest::newRow("whole") << SaverSettings::Fit::Whole << qint64(1000 * 500);
    // 1333 x 750, of which the middle is kept: a half.
    QTest::newRow("fill") << SaverSettings::Fit::Fill << qint64(2000 * 1000);
}

// A JPEG is decoded as reduced as the fit allows, and the pixel bound counts that size.
void TestLoader::fitDecodesNoMoreThanNeeded()
{
    QFETCH(SaverSettings::Fit, fit);
    QFETCH(qint64, iDecoded);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFile = dir.filePath("wide.jpg");
    QVERIFY(banded(QSize(4000, 2000)).save(sFile, nullptr, 90));
    const auto load = [&](const qint64 &_iMaxPixels) {
        PictureLoader loader(QSize(500, 750), _iMaxPixels);
        loader.setFit(fit, QSizeF(1.5, 2));
        return loader.load(sFile);
    };
    const QImage page = load(iDecoded);
    QVERIFY(!page.isNull());
    QVERIFY(isNear(pixelAt(page, 0.5, 0.5), bandColor(Middle)));
    QVERIFY(load(iDecoded - 1).isNull());
}

void TestLoader::fitThroughWorker_data()
{
    QTest::addColumn<SaverSettings::Fit>("fit");
    QTest::addColumn<QSizeF>("sizeFace");
    using Fit = SaverSettings::Fit;
    const QSizeF sizeBook(BookLeaf::kFaceWidth, BookLeaf::kFaceHeight);
    QTest::newRow("whole, the book's face") << Fit::Whole << sizeBook;
    QTest::newRow("whole, a square face") << Fit::Whole << QSizeF(1, 1);
    // Wider than the picture: white either side instead of above and below.
    QTest::newRow("whole, a wide face") << Fit::Whole << QSizeF(3, 1);
    QTest::newRow("fill, the book's face") << Fit::Fill << sizeBook;
    QTest::newRow("fill, a wide face") << Fit::Fill << QSizeF(3, 1);
    QTest::newRow("whole, no face: the page's own") << Fit::Whole << QSizeF();
}

// A page made by a picture worker for a face's shape is the one made in this process for that
// shape, and a face other than the book's gives another page.
void TestLoader::fitThroughWorker()
{
    QFETCH(SaverSettings::Fit, fit);
    QFETCH(QSizeF, sizeFace);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString sFile = dir.filePath("picture.png");
    QVERIFY(banded(QSize(1200, 600)).save(sFile));
    PicturePrefetcher::Source source;
    source.settings.fit = fit;
    source.sizePage = QSize(500, 750);
    source.sizeFace = sizeFace;
    const QImage pageHere = PicturePrefetcher::decode(sFile, source);
    QVERIFY(!pageHere.isNull());

    PictureDecoders decoders([] {}, PAVONA_EXECUTABLE);
    const PictureWorker::Request request{PictureFile(sFile), source.sizePage, fit, sizeFace};
    PictureDecoders::Result result;
    bool bTaken = false;
    QTRY_VERIFY_WITH_TIMEOUT((bTaken = bTaken || decoders.take(request, result)), 30000);
    QVERIFY2(!decoders.isInProcess(), "the picture was decoded in this process");
    QVERIFY(!result.bChanged);
    QCOMPARE(result.picture.size(), source.sizePage);
    QVERIFY(result.picture == pageHere);

    source.sizeFace = QSizeF(BookLeaf::kFaceWidth, BookLeaf::kFaceHeight);
    if (sizeFace != source.sizeFace)
        QVERIFY(PicturePrefetcher::decode(sFile, source) != pageHere);
}

void TestLoader::shuffledPasses_data()
{
    QTest::addColumn<int>("iCount");
    // The fewest different orders among the passes.
    QTest::addColumn<int>("iOrders");
    // One picture is shown again and again; with two, no repeat at the seam leaves one order.
    QTest::newRow("1 picture") << 1 << 1;
    QTest::newRow("2 pictures") << 2 << 1;
    QTest::newRow("3 pictures") << 3 << 2;
    QTest::newRow("5 pictures") << 5 << 2;
    QTest::newRow("64 pictures") << 64 << 2;
}

// Page after page: every picture once a pass, a new order for each pass and for each start,
// never the same picture twice in a row while there are two, and only the last passes held.
void TestLoader::shuffledPasses()
{
    QFETCH(int, iCount);
    QFETCH(int, iOrders);
    constexpr int kPasses = 20;
    const auto pagesOf = [iCount](PictureOrder &_order, QVector<int> &_vecShown) {
        for (int iPage = 0; iPage < kPasses * iCount; ++iPage) {
            _order.forgetBefore(qMax(iPage - 1, 0));
            _vecShown.append(_order.placeForPage(SaverSettings::Order::Shuffle, iPage, iCount));
            // A page asked for again shows the same picture.
            if (iPage > 0)
                QCOMPARE(_order.placeForPage(SaverSettings::Order::Shuffle, iPage - 1, iCount),
                         _vecShown.at(iPage - 1));
            // The pass of the page before, its own, and the one before, whose end the next
            // pass must not repeat.
            QVERIFY2(_order.heldPasses() <= 3, qPrintable(QString::number(_order.heldPasses())));
        }
    };
    PictureOrder order;
    QVector<int> vecShown;
    pagesOf(order, vecShown);
    if (QTest::currentTestFailed())
        return;
    QSet<QVector<int>> setOrders;
    for (int iPass = 0; iPass < kPasses; ++iPass) {
        QVector<int> vecPass = vecShown.mid(iPass * iCount, iCount);
        setOrders.insert(vecPass);
        std::sort(vecPass.begin(), vecPass.end());
        QVector<int> vecAll(iCount);
        std::iota(vecAll.begin(), vecAll.end(), 0);
        QCOMPARE(vecPass, vecAll);
    }
    QVERIFY2(setOrders.size() >= iOrders, qPrintable(QString::number(setOrders.size())));
    for (int i = 1; i < vecShown.size(); ++i)
        QVERIFY2(iCount == 1 || vecShown.at(i) != vecShown.at(i - 1),
                 qPrintable(QString("page %1 repeats page %2").arg(i).arg(i - 1)));
    // Another start draws other orders.
    PictureOrder orderNext;
    QVector<int> vecShownNext;
    pagesOf(orderNext, vecShownNext);
    if (iCount >= 3)
        QVERIFY(vecShownNext != vecShown);
    // Name order as always.
    for (int iPage = 0; iPage < 3 * iCount; ++iPage)
        QCOMPARE(order.placeForPage(SaverSettings::Order::Name, iPage, iCount), iPage % iCount);
}

// The pictures that the book is given, shuffled: each once a pass, no repeat at the seam, and
// the same picture each time a page is asked for.
void TestLoader::shuffledPages()
{
    constexpr int kCount = 4;
    constexpr int kPages = 3 * kCount;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeEntries(dir.path(), {"a.png", "b.png", "c.png", "d.png"});
    PicturePrefetcher prefetcher;
    const PicturePrefetcher::Source source{shuffled(dir.path()), QSize(500, 750)};
    std::vector<int> vPages(kPages);
    std::iota(vPages.begin(), vPages.end(), 0);
    prefetcher.request(source, vPages);
    const auto shown = [&] {
        QVector<int> vecShown;
        for (const int iPage : vPages) {
            QImage picture;
            if (prefetcher.page(source, iPage, picture) == PicturePrefetcher::Page::Picture)
                vecShown.append(paletteIndex(pixelAt(picture, 0.5, 0.5), kCount));
        }
        return vecShown;
    };
    QTRY_COMPARE_WITH_TIMEOUT(shown().size(), kPages, 10000);
    const QVector<int> vecShown = shown();
    for (int iPass = 0; iPass < kPages / kCount; ++iPass) {
        QVector<int> vecPass = vecShown.mid(iPass * kCount, kCount);
        std::sort(vecPass.begin(), vecPass.end());
        QCOMPARE(vecPass, (QVector<int>{0, 1, 2, 3}));
    }
    for (int i = 1; i < kPages; ++i)
        QVERIFY(vecShown.at(i) != vecShown.at(i - 1));
    // Asked for again, as the turns do, the pages keep their pictures.
    prefetcher.request(source, std::vector<int>(vPages.begin() + 5, vPages.end()));
    prefetcher.refresh();
    QTest::qWait(300);
    for (int iPage = 5; iPage < kPages; ++iPage) {
        QImage picture;
        QCOMPARE(prefetcher.page(source, iPage, picture), PicturePrefetcher::Page::Picture);
        QCOMPARE(paletteIndex(pixelAt(picture, 0.5, 0.5), kCount), vecShown.at(iPage));
    }
}

// Shuffled, the page under a turning leaf is still the picture that lay open on the left
// before the turn, across the seams of passes too; the spreads run through every picture once a
// pass.
void TestLoader::shuffledUnderPage()
{
    constexpr int kCount = 3;
    constexpr int kFramesPerTurn = 50;
    constexpr int kTurns = 7;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeEntries(dir.path(), {"a.png", "b.png", "c.png"});
    BookProbe book(QSize(200, 200));
    SaverSettings settings = shuffled(dir.path());
    settings.iSecondsPerTurn = 2;
    book.setSaverSettings(settings);
    const QPoint spotLeft = BookProbe::pageSpot(book.size(), false);
    const QPoint spotRight = BookProbe::pageSpot(book.size(), true);
    // The picture on either side, -1 for none: on the frames that prepared a turn, the spread at
    // rest before it, and after each turn, the left side while the leaf stands on the right.
    QVector<QPair<int, int>> vecSpreads;
    QVector<QVector<int>> vecLeftInFlip;
    while (vecSpreads.size() <= kTurns || vecLeftInFlip.last().size() < 5) {
        // The pictures asked for are there before the frame that prepares a turn, however
        // long a busy machine takes to decode them.
        if ((book.framesCounted() + 1) % kFramesPerTurn == 0)
            QVERIFY(book.waitForPictures());
        const QImage frame = book.nextFrame();
        const int iLeft = paletteIndex(frame.pixel(spotLeft), kCount);
        if (book.framesCounted() % kFramesPerTurn == 0) {
            vecSpreads.append(qMakePair(iLeft, paletteIndex(frame.pixel(spotRight), kCount)));
            vecLeftInFlip.append(QVector<int>());
        } else if (!vecLeftInFlip.isEmpty() && book.framesCounted() % kFramesPerTurn <= 5) {
            vecLeftInFlip.last().append(iLeft);
        }
    }
    // The first turn may come before the first picture has arrived.
    QVector<int> vecPages;
    for (int i = 1; i < vecSpreads.size(); ++i) {
        const QPair<int, int> spread = vecSpreads.at(i);
        QVERIFY2(spread.first >= 0 && spread.second >= 0, qPrintable(QString("turn %1").arg(i)));
        vecPages << spread.first << spread.second;
        // Pages 2i - 1 and 2i: the left one lies under the next flip.
        QCOMPARE(vecLeftInFlip.at(i), QVector<int>(5, spread.first));
    }
    // Pages 1 to 2 kTurns: passes begin at pages 3, 6, 9 and 12.
    for (int iPass = 2; iPass + kCount <= vecPages.size(); iPass += kCount) {
        QVector<int> vecPass = vecPages.mid(iPass, kCount);
        std::sort(vecPass.begin(), vecPass.end());
        QCOMPARE(vecPass, (QVector<int>{0, 1, 2}));
    }
    for (int i = 1; i < vecPages.size(); ++i)
        QVERIFY2(vecPages.at(i) != vecPages.at(i - 1), qPrintable(QString("page %1").arg(i + 1)));
}

// Settings that pictures are not made from (the time per turn, the screens) leave the
// pictures already decoded as they are, so a change in the preview decodes nothing again.
void TestLoader::picturesKeptOverOtherSettings()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    makeEntries(dir.path(), {"a.png"});
    PicturePrefetcher prefetcher;
    SaverSettings settings;
    settings.sFilePath = dir.path();
    const PicturePrefetcher::Source source{settings, QSize(500, 750)};
    prefetcher.request(source, {0});
    QImage picture;
    QTRY_COMPARE_WITH_TIMEOUT(prefetcher.page(source, 0, picture), PicturePrefetcher::Page::Picture,
                              10000);
    settings.iSecondsPerTurn = 30;
    settings.bAllScreens = true;
    const PicturePrefetcher::Source sourceOther{settings, source.sizePage};
    QCOMPARE(prefetcher.page(sourceOther, 0, picture), PicturePrefetcher::Page::Picture);
    settings.fit = SaverSettings::Fit::Whole;
    const PicturePrefetcher::Source sourceFitted{settings, source.sizePage};
    QCOMPARE(prefetcher.page(sourceFitted, 0, picture), PicturePrefetcher::Page::Pending);
}

QTEST_MAIN(TestLoader)
void TestLoader::allFormatsRefused_data()
{
    QTest::addColumn<BadFile>("write");
    QTest::newRow("WebP cut short") << BadFile([](const QDir &_dir) {
        const QString sSource = _dir.filePath("source.keep");
        return PictureFixtures::writeGradient(sSource, QSize(800, 600), 1, "webp") &&
               PictureFixtures::writeTruncated(sSource, _dir.filePath("b.webp"), 300);
    });
    QTest::newRow("TIFF claiming 60000 x 60000") << BadFile([](const QDir &_dir) {
        return writeTiffClaiming(_dir.filePath("b.tiff"), QSize(60000, 60000));
    });
    QTest::newRow("text named HEIC") << BadFile([](const QDir &_dir) {
        return PictureFixtures::writeBytes(_dir.filePath("b.heic"), "not a picture\n");
    });
    QTest::newRow("AVIF of random bytes") << BadFile([](const QDir &_dir) {
        return PictureFixtures::writeBytes(_dir.filePath("b.avif"), scatteredBytes());
    });
}

// With every format, a file of one of the plugins' formats that gives no picture, or would
// need too many pixels, is a numbered page like any other.
void TestLoader::allFormatsRefused()
{
    QFETCH(BadFile, write);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(PictureFixtures::writeSolid(dir.filePath("a.png"), QSize(50, 75), paletteColor(0)));
    QVERIFY(write(QDir(dir.path())));
    SaverSettings settings;
    settings.sFilePath = dir.path();
    settings.bAllFormats = true;
    checkPages(settings, {"a.png"}, {"a.png", kNumbered, "a.png", kNumbered});
}

#include "tst_loader.moc"
