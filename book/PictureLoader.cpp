#include "PictureLoader.h"

#include "RegularFile.h"

#include <QFile>
#include <QImageReader>

namespace
{
// JPEG readers decode at 1/1, 1/2, 1/4 or 1/8 of the stored size.
constexpr int kLargestJpegDenominator = 8;
} // namespace

PictureLoader::PictureLoader(const QSize &_sizeBound, const qint64 &_iMaxPixels)
    : sizeBound(_sizeBound), iMaxPixels(_iMaxPixels)
{
}

QImage PictureLoader::load(const QString &_sFile) const
{
    QFile file;
    if (!RegularFile::open(_sFile, file))
        return QImage();
    QImageReader reader(&file);
    // Readers that cannot tell the size without decoding are not trusted either.
    const QSize sizeStored = reader.size();
    if (!sizeStored.isValid() || sizeStored.isEmpty())
        return QImage();
    // A photo taken upright is stored on its side; the reader scales it as stored and
    // turns it afterwards.
    const bool bTurned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize sizeFit = fitSize(bTurned ? sizeStored.transposed() : sizeStored, sizeBound);
    const QSize sizeRead = bTurned ? sizeFit.transposed() : sizeFit;
    if (decodedPixels(reader.format(), sizeStored, sizeRead) > iMaxPixels)
        return QImage();
    reader.setScaledSize(sizeRead);
    reader.setAutoTransform(true);
    QImage picture;
    // A failed read may leave a half-made image behind; it is never used.
    if (!reader.read(&picture) || picture.isNull())
        return QImage();
    if (picture.size() != sizeFit)
        picture = picture.scaled(sizeFit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

QSize PictureLoader::fitSize(const QSize &_size, const QSize &_sizeBound)
{
    const QSize sizeFit = _size.scaled(_sizeBound, Qt::KeepAspectRatio);
    return QSize(qMax(sizeFit.width(), 1), qMax(sizeFit.height(), 1));
}

qint64 PictureLoader::decodedPixels(const QByteArray &_sFormat, const QSize &_sizeStored,
                                    const QSize &_sizeRead)
{
    // The largest reduction that still gives at least _sizeRead in both directions.
    int iDenominator = 1;
    if (_sFormat == "jpeg") {
        const int iRatio = qMin(_sizeStored.width() / qMax(_sizeRead.width(), 1),
                                _sizeStored.height() / qMax(_sizeRead.height(), 1));
        while (iDenominator < kLargestJpegDenominator && 2 * iDenominator <= iRatio)
            iDenominator *= 2;
    }
    const qint64 iWidth = (qint64(_sizeStored.width()) + iDenominator - 1) / iDenominator;
    const qint64 iHeight = (qint64(_sizeStored.height()) + iDenominator - 1) / iDenominator;
    return iWidth * iHeight;
}
