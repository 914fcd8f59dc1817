#include "book/pictures/PictureLoader.h"

#include "platform/RegularFile.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace
{
// JPEG readers decode at 1/1, 1/2, 1/4 or 1/8 of the stored size.
constexpr int kLargestJpegDenominator = 8;
} // namespace

PictureLoader::PictureLoader(const QSize &_sizeBound, const qint64 &_iMaxPixels)
    : sizeBound(_sizeBound), iMaxPixels(_iMaxPixels)
{
}

void PictureLoader::setFit(const SaverSettings::Fit &_fit, const QSizeF &_sizeFace)
{
    fit = _fit;
    sizeFace = _sizeFace;
}

PictureLoader::Layout PictureLoader::layoutFor(const QSize &_sizeUpright) const
{
    if (fit == SaverSettings::Fit::Stretch || sizeFace.isEmpty()) {
        const QSize sizeFit = fitSize(_sizeUpright, sizeBound);
        return Layout{sizeFit, QRect(QPoint(0, 0), sizeFit)};
    }
    // The face as the page shows it, in pixels as high as the page's: a picture fitted into
    // it keeps its true shape on the face, and is then squeezed across to the page's width.
    const double dAcross =
        sizeBound.width() / sizeFace.width() * sizeFace.height() / sizeBound.height();
    const QSizeF sizeShown(sizeBound.width() / dAcross, sizeBound.height());
    const QSizeF sizeTrue =
        QSizeF(_sizeUpright)
            .scaled(sizeShown, fit == SaverSettings::Fit::Whole ? Qt::KeepAspectRatio
                                                                : Qt::KeepAspectRatioByExpanding);
    QSize sizeScaled(qMax(qRound(sizeTrue.width() * dAcross), 1),
                     qMax(qRound(sizeTrue.height()), 1));
    // Rounding must leave no white edge on a filled page.
    if (fit == SaverSettings::Fit::Fill)
        sizeScaled = sizeScaled.expandedTo(sizeBound);
    // The middle of the picture, as much of it as the page holds.
    const QSize sizeKept = sizeScaled.boundedTo(sizeBound);
    const QPoint pointKept((sizeScaled.width() - sizeKept.width()) / 2,
                           (sizeScaled.height() - sizeKept.height()) / 2);
    return Layout{sizeScaled, QRect(pointKept, sizeKept)};
}

QImage PictureLoader::placed(const QImage &_picture) const
{
    if (fit != SaverSettings::Fit::Whole || _picture.size() == sizeBound)
        return _picture;
    // Mounted in the middle of a white page.
    QImage page(sizeBound, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(QPoint((sizeBound.width() - _picture.width()) / 2,
                             (sizeBound.height() - _picture.height()) / 2),
                      _picture);
    return page;
}

QImage PictureLoader::load(const QString &_sFile) const
{
    QFile file;
    if (!RegularFile::open(_sFile, file))
        return QImage();
    QImageReader reader(&file);
    const QSize sizeStored = reader.size();
    if (!sizeStored.isValid() || sizeStored.isEmpty()) {
        // Readers that cannot tell the size without decoding are trusted only under a bound.
        if (!bUnsizedRead)
            return QImage();
        reader.setAutoTransform(true);
        QImage picture;
        if (!reader.read(&picture) || picture.isNull())
            return QImage();
        return fitted(picture);
    }
    // A photo taken upright is stored on its side; the reader scales it as stored and
    // turns it afterwards.
    const bool bTurned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const Layout layout = layoutFor(bTurned ? sizeStored.transposed() : sizeStored);
    const QSize sizeRead = bTurned ? layout.sizeScaled.transposed() : layout.sizeScaled;
    if (decodedPixels(reader.format(), sizeStored, sizeRead) > iMaxPixels)
        return QImage();
    reader.setScaledSize(sizeRead);
    // Only the part that is kept is made; it lies in the middle, in either orientation.
    if (layout.rectKept.size() != layout.sizeScaled) {
        const QSize sizeKept =
            bTurned ? layout.rectKept.size().transposed() : layout.rectKept.size();
        reader.setScaledClipRect(QRect(QPoint((sizeRead.width() - sizeKept.width()) / 2,
                                              (sizeRead.height() - sizeKept.height()) / 2),
                                       sizeKept));
    }
    reader.setAutoTransform(true);
    QImage picture;
    // A failed read may leave a half-made image behind; it is never used.
    if (!reader.read(&picture) || picture.isNull())
        return QImage();
    if (picture.size() != layout.rectKept.size())
        picture =
            picture.scaled(layout.rectKept.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return placed(picture);
}

QImage PictureLoader::fitted(const QImage &_picture) const
{
    const Layout layout = layoutFor(_picture.size());
    const QImage scaled =
        _picture.scaled(layout.sizeScaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return placed(layout.rectKept.size() == layout.sizeScaled ? scaled
                                                              : scaled.copy(layout.rectKept));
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
