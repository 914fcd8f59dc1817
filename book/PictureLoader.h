#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Decodes one picture file into a page-sized image without trusting the file: the size in
// its header is read first, and a picture whose decoding would need more than a fixed
// number of pixels is refused before any pixel is decoded. JPEG is decoded at a half, a
// quarter or an eighth of its size where that still covers the page, so it is the reduced
// size that counts; other formats are decoded at full size. The picture comes out standing
// as its orientation tag says, scaled to fit a bound, keeping its aspect ratio. Only a regular
// file is read: a name that leads to a FIFO or a device gives no picture.
class PictureLoader
{
public:
    // 64 Mi pixels, for example 8192 x 8192: the largest JPEG at an eighth of its size, or
    // a 9600 x 6900 PNG. A reader needs at most 256 MiB for it.
    static constexpr qint64 kMaxPixels = qint64(64) * 1024 * 1024;

    explicit PictureLoader(const QSize &_sizeBound, const qint64 &_iMaxPixels = kMaxPixels);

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
    QSize sizeBound;
    qint64 iMaxPixels;
};
