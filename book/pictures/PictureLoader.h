#pragma once

#include "settings/model/SaverSettings.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QSizeF>
#include <QString>

// Decodes one picture file into a page-sized image without trusting the file: the size in
// its header is read first, and a picture whose decoding would need more than a fixed
// number of pixels is refused before any pixel is decoded. JPEG is decoded at a half, a
// quarter or an eighth of its size where that still covers the page, so it is the reduced
// size that counts; other formats are decoded at full size. A reader that cannot tell the size
// without decoding is trusted only where the process's own memory is bounded (the picture
// worker), and then its picture is scaled after decoding. The picture comes out standing
// as its orientation tag says, scaled to fit a bound, keeping its aspect ratio. Only a regular
// file is read: a name that leads to a FIFO or a device gives no picture.
class PictureLoader
{
public:
    // 64 Mi pixels, for example 8192 x 8192: the largest JPEG at an eighth of its size, or
    // a 9600 x 6900 PNG. A reader needs at most 256 MiB for it.
    static constexpr qint64 kMaxPixels = qint64(64) * 1024 * 1024;

    explicit PictureLoader(const QSize &_sizeBound, const qint64 &_iMaxPixels = kMaxPixels);
    // How a picture takes a page of the bound's size that is shown stretched over a face of
    // _sizeFace's shape. Stretched, it is scaled to fit within the bound, keeping its shape; whole,
    // it comes out the bound's size, white around the picture in its true shape on the face;
    // filling, it comes out the bound's size, the middle of the picture in its true shape.
    void setFit(const SaverSettings::Fit &_fit, const QSizeF &_sizeFace);
    // Whether a picture whose reader tells no size is decoded whole; only where the process's
    // memory is bounded otherwise.
    void setUnsizedRead(const bool &_bRead) { bUnsizedRead = _bRead; }

    // The picture scaled to fit the bound; a null image when the file is no regular file,
    // cannot be decoded, is empty or would need more pixels than allowed.
    QImage load(const QString &_sFile) const;

    // The largest size within _sizeBound with the aspect ratio of _size, never empty.
    static QSize fitSize(const QSize &_size, const QSize &_sizeBound);
    // The pixels a reader of _sFormat decodes to give a picture stored at _sizeStored
    // scaled to _sizeRead.
    static qint64 decodedPixels(const QByteArray &_sFormat, const QSize &_sizeStored,
                                const QSize &_sizeRead);

private:
    // Where a picture of _sizeUpright lands: decoded to sizeScaled, of which rectKept is
    // kept, in the picture's upright orientation and in the page's pixels.
    struct Layout {
        QSize sizeScaled;
        QRect rectKept;
    };
    Layout layoutFor(const QSize &_sizeUpright) const;
    // The picture decoded to the layout put on the page as the fit says.
    QImage placed(const QImage &_picture) const;
    // A picture decoded whole, upright, made into the page.
    QImage fitted(const QImage &_picture) const;

    QSize sizeBound;
    SaverSettings::Fit fit = SaverSettings::Fit::Stretch;
    QSizeF sizeFace;
    qint64 iMaxPixels;
    bool bUnsizedRead = false;
};
