#include "PictureLoader.h"

#include <QImageReader>

PictureLoader::PictureLoader(const QSize &_sizeBound, const qint64 &_iMaxPixels)
    : sizeBound(_sizeBound), iMaxPixels(_iMaxPixels)
{
}

QImage PictureLoader::load(const QString &_sFile) const
{
    QImageReader reader(_sFile);
    const QSize sizeFile = reader.size();
    if (!isAcceptable(sizeFile))
        return QImage();
    const QSize sizeFit = fitSize(sizeFile, sizeBound);
    reader.setScaledSize(sizeFit);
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

bool PictureLoader::isAcceptable(const QSize &_size) const
{
    // Readers that cannot tell the size without decoding are not trusted either.
    if (!_size.isValid() || _size.isEmpty())
        return false;
    return qint64(_size.width()) * qint64(_size.height()) <= iMaxPixels;
}
