/*
 * Fills a temporary folder with test pictures and hands back a name and a path for each kind asked
 * for, so that a benchmark can point a book at them. An empty path can mean generated pages, which
 * need no files, or a folder that could not be made; the public make tells the two apart by the
 * kind and gives up at the first failure. The makers report success as a bool and leave what they
 * had already written in place.
 */
#include "BenchFolders.h"

#include "BenchReport.h"
#include "BenchTiming.h"
#include "PictureFixtures.h"

#include "book/QtBook.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QThread>

#include <unistd.h>

namespace
{
constexpr int kPicturesPerFolder = 4;
const QSize kPhotoSize(6000, 4000);
const QSize kPngSize(4000, 3000);
constexpr int kSmallFiles = 20000;
} // namespace

std::vector<BenchFolders::Folder> BenchFolders::make(const std::vector<Kind> &_vKinds)
{
    BenchReport::progress("making pictures");
    std::vector<Folder> vFolders;
    bool bPictures = false;
    for (const Kind &kind : _vKinds) {
        const Folder folder = make(kind);
        if (kind != Kind::Generated && folder.sPath.isEmpty()) {
            BenchReport::progress("could not make the pictures");
            return {};
        }
        // Stays false when only generated pages were asked for, which skips the wait below.
        bPictures |= kind != Kind::Generated;
        vFolders.push_back(folder);
    }
    // The folders were filled just now; let their time settle as a photo folder's has.
    if (bPictures)
        QThread::sleep(3);
    return vFolders;
}

QString BenchFolders::path(const QString &_sName) const
{
    return dir.isValid() ? dir.filePath(_sName) : QString();
}

BenchFolders::Folder BenchFolders::make(const Kind &_kind)
{
    // The maker runs as an argument of this call, so its files are written, or have failed, before
    // the path is chosen; a failure keeps the name but gets an empty path.
    const auto made = [this](const QString &_sName, const QString &_sFolder, const bool &_bOk) {
        return Folder{_sName, _bOk ? path(_sFolder) : QString()};
    };
    switch (_kind) {
    case Kind::Generated:
        return Folder{"Generated pages", QString()};
    case Kind::GrainyJpeg:
        return made("24 MP JPEG", "jpeg", makePictures(path("jpeg"), kPhotoSize, "jpg", true));
    case Kind::Png:
        return made("12 MP PNG", "png", makePictures(path("png"), kPngSize, "png", true));
    case Kind::SmoothJpeg:
        return made("24 MP JPEG, smooth", "smooth",
                    makePictures(path("smooth"), kPhotoSize, "jpg", false));
    case Kind::ManyFiles:
        return made("20,000 files", "large", makeSmallFiles(path("large"), kSmallFiles));
    }
    return Folder();
}

double BenchFolders::plainDecodeMs(const Folder &_folder)
{
    // Generated pages have no files to decode. A folder without pictures reaches the same -1
    // through the median of no samples.
    if (_folder.sPath.isEmpty())
        return -1;
    std::vector<double> vMs;
    QElapsedTimer timer;
    for (const QString &sName : QtBook::imageFiles(_folder.sPath)) {
        // Started anew for each picture, so a sample holds one file's reading and decoding but not
        // the listing of the folder. The picture is freed after its sample is taken.
        timer.start();
        QImage picture;
        picture.load(_folder.sPath + "/" + sName);
        vMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    return BenchTiming::median(vMs);
}

bool BenchFolders::makePictures(const QString &_sPath, const QSize &_size, const char *_pSuffix,
                                const bool &_bGrain)
{
    if (_sPath.isEmpty() || !QDir().mkpath(_sPath))
        return false;
    for (int i = 0; i < kPicturesPerFolder; ++i) {
        // Gives photo-0 to photo-3. The format reaches the writers only as the suffix of this
        // name.
        const QString sFile = QString("%1/photo-%2.%3").arg(_sPath).arg(i).arg(_pSuffix);
        const bool bOk = _bGrain ? PictureFixtures::writePhoto(sFile, _size, i + 1)
                                 : PictureFixtures::writeGradient(sFile, _size, i + 1);
        if (!bOk)
            return false;
    }
    return true;
}

// Encodes a single picture and writes its bytes again under every other name, so thousands of
// files cost one encoding.
bool BenchFolders::makeSmallFiles(const QString &_sPath, const int &_iFiles)
{
    const QString sFirst = _sPath + "/photo-00000.jpg";
    // The test for an empty path must come first: sFirst would then be "/photo-00000.jpg", in the
    // root directory, and the short circuit keeps it from being written.
    if (_sPath.isEmpty() || !QDir().mkpath(_sPath) ||
        !PictureFixtures::writeGradient(sFirst, QSize(64, 48), 1, "jpg"))
        return false;
    QFile first(sFirst);
    if (!first.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = first.readAll();
    // Number 0 exists already. Five digits with leading zeros make the names sort in number order:
    // 7 becomes photo-00007.jpg.
    for (int i = 1; i < _iFiles; ++i)
        if (!PictureFixtures::writeBytes(
                QString("%1/photo-%2.jpg").arg(_sPath).arg(i, 5, 10, QChar('0')), bytes))
            return false;
    return true;
}

// The names must be new: link() fails on one that exists, and that ends the whole call with false.
bool BenchFolders::makeLinked(const QString &_sPath, const int &_iFiles)
{
    // A file takes some 65,000 links at most.
    constexpr int kLinksPerFile = 50000;
    QByteArray bytes;
    QByteArray sTarget;
    for (int i = 0; i < _iFiles; ++i) {
        const QString sName = QString("%1/photo-%2.jpg").arg(_sPath).arg(i, 7, 10, QChar('0'));
        // The folder and the picture are made in the first round, so a count of 0 creates nothing
        // and still returns true.
        if (i == 0) {
            QFile first(sName);
            if (_sPath.isEmpty() || !QDir().mkpath(_sPath) ||
                !PictureFixtures::writeGradient(sName, QSize(64, 48), 1, "jpg") ||
                !first.open(QIODevice::ReadOnly))
                return false;
            bytes = first.readAll();
        }
        // Begins a new real file that the names after it link to. With 120,000 names, numbers 0,
        // 50,000 and 100,000 are files and the rest are links, at most 49,999 to each.
        if (i % kLinksPerFile == 0) {
            sTarget = QFile::encodeName(sName);
            if (!PictureFixtures::writeBytes(sName, bytes))
                return false;
        } else if (::link(sTarget.constData(), QFile::encodeName(sName).constData()) != 0)
            return false;
    }
    return true;
}
