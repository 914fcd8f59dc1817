#include "FolderPages.h"

#include "BookProbe.h"
#include "PictureFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

namespace
{

// Inclusive, for each channel: an expected red of 220 accepts 208 to 232.
constexpr int kChannelTolerance = 12;

bool isPicture(const QString &_sName)
{
    // Suffixes compare in lower case, so "A.JPG" is a picture too.
    static const QStringList kSuffixes{"bmp", "gif", "jpg", "jpeg", "png"};
    return kSuffixes.contains(QFileInfo(_sName).suffix().toLower());
}

} // namespace

const QString FolderPages::kNumbered = "#";

QStringList FolderPages::numberedPages()
{
    return QStringList{kNumbered, kNumbered, kNumbered, kNumbered, kNumbered};
}

bool FolderPages::isNear(const QColor &_actual, const QColor &_expected)
{
    return qAbs(_actual.red() - _expected.red()) <= kChannelTolerance &&
           qAbs(_actual.green() - _expected.green()) <= kChannelTolerance &&
           qAbs(_actual.blue() - _expected.blue()) <= kChannelTolerance;
}

QString FolderPages::describe(const QColor &_color)
{
    return QString("rgb(%1, %2, %3)").arg(_color.red()).arg(_color.green()).arg(_color.blue());
}

QColor FolderPages::paletteColor(const int &_iIndex)
{
    static const QColor kPalette[] = {
        QColor(220, 30, 30),  QColor(30, 180, 40),  QColor(40, 60, 220),  QColor(230, 200, 20),
        QColor(200, 40, 200), QColor(20, 190, 200), QColor(240, 120, 20), QColor(120, 60, 20),
    };
    // Eight colours, then round again: index 8 looks like index 0, so pictures whose indexes
    // differ by eight can't be told apart.
    return kPalette[_iIndex % int(sizeof kPalette / sizeof kPalette[0])];
}

QColor FolderPages::pixelAt(const QImage &_image, const double &_dX, const double &_dY)
{
    // Scaling by size minus one keeps a fraction of 1.0 on the last pixel; 0.5 of 500 columns is
    // column 249.
    return _image.pixelColor(int(_dX * (_image.width() - 1)), int(_dY * (_image.height() - 1)));
}

void FolderPages::makeEntries(const QString &_sFolder, const QStringList &_names,
                              const int &_iFirstColour)
{
    // A failed QVERIFY leaves only this function; the calling test runs on.
    QVERIFY(QDir().mkpath(_sFolder));
    for (int i = 0; i < _names.size(); ++i) {
        const QString sPath = _sFolder + "/" + _names.at(i);
        // A name may hold a subfolder, as in "sub/a.png".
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

void FolderPages::checkPages(const QString &_sFolder, const QStringList &_names,
                             const QStringList &_expectedPages)
{
    SaverSettings settings;
    settings.sFilePath = _sFolder;
    checkPages(settings, _names, _expectedPages);
}

void FolderPages::checkPages(const SaverSettings &_settings, const QStringList &_names,
                             const QStringList &_expectedPages)
{
    BookProbe book;
    book.setSaverSettings(_settings);
    BookProbe reference;
    reference.setFilePath(QString());
    for (int page = 0; page < _expectedPages.size(); ++page) {
        const QImage image = book.pageImage(page);
        const QString &sExpected = _expectedPages.at(page);
        if (sExpected == kNumbered) {
            QVERIFY2(image == reference.pageImage(page),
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
