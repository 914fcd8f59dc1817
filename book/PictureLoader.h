#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Decodes one picture file into a page-sized image without trusting the file: the size in
// its header is read first, and pictures larger than a fixed number of pixels are refused
// before any pixel is decoded. The picture comes out scaled to fit a bound, keeping its
// aspect ratio; readers that can (JPEG, PNG) decode straight at that reduced size, so a
// large photo never needs a full-size buffer.
class PictureLoader
{
public:
    // 64 Mi pixels, for example 8192 x 8192 or a 9600 x 6900 photo. A reader that must
    // decode at full size needs at most 256 MiB for it.
    static constexpr qint64 kMaxPixels = qint64(64) * 1024 * 1024;

    explicit PictureLoader(const QSize &_sizeBound, const qint64 &_iMaxPixels = kMaxPixels);

    // The picture scaled to fit the bound; a null image when the file cannot be decoded,
    // is empty or claims more pixels than allowed.
    QImage load(const QString &_sFile) const;

    // The largest size within _sizeBound with the aspect ratio of _size, never empty.
    static QSize fitSize(const QSize &_size, const QSize &_sizeBound);

private:
    bool isAcceptable(const QSize &_size) const;

    QSize sizeBound;
    qint64 iMaxPixels;
};
