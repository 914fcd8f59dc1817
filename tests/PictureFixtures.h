#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// Small picture files made at test time: good ones written by Qt, damaged ones cut from
// good ones, and hand-made headers that claim a huge size but carry no pixels.
class PictureFixtures
{
public:
    // A picture of one colour; the format comes from the file's extension unless given.
    // GIF, which Qt reads but cannot write, is made by hand.
    static bool writeSolid(const QString &_sPath, const QSize &_size, const QColor &_color,
                           const char *_pFormat = nullptr);
    // A picture with detail in it (colour gradients and a glowing disc), like a photo.
    static QImage gradient(const QSize &_size, const int &_iSeed);
    static bool writeGradient(const QString &_sPath, const QSize &_size, const int &_iSeed,
                              const char *_pFormat = nullptr);
    // A gradient with fine grain in every pixel: it compresses about as badly as a camera's
    // photo, so decoding it costs about as much.
    static QImage photo(const QSize &_size, const int &_iSeed);
    static bool writePhoto(const QString &_sPath, const QSize &_size, const int &_iSeed,
                           const char *_pFormat = nullptr);
    // Copies the first _iBytes bytes of _sSource to _sPath.
    static bool writeTruncated(const QString &_sSource, const QString &_sPath,
                               const qint64 &_iBytes);
    static bool writeBytes(const QString &_sPath, const QByteArray &_bytes);
    // A valid header of the given format ("png", "bmp", "jpeg", "gif") that claims _size
    // pixels, followed by no pixel data.
    static bool writeOversizedHeader(const QString &_sPath, const QByteArray &_sFormat,
                                     const QSize &_size);
    // A complete, valid PNG of _size pixels, all black: its data compresses to almost
    // nothing, so a tiny file decodes into a huge image.
    static bool writePngBomb(const QString &_sPath, const QSize &_size);
    // A complete, valid JPEG of _size pixels, all mid-grey (128): every 8 x 8 block takes two
    // bits, so a 200-megapixel picture is a file of 800 KB.
    static bool writeFlatJpeg(const QString &_sPath, const QSize &_size);
    // _jpeg with an Exif orientation tag (1 to 8) placed right after its start marker.
    static QByteArray withOrientation(const QByteArray &_jpeg, const int &_iOrientation);

    // Pixels within a small distance of _color in every channel, as a picture of that colour
    // shows on screen.
    static int countPixelsNear(const QImage &_image, const QColor &_color);

private:
    static QByteArray pngHeader(const QSize &_size);
    static QByteArray bmpHeader(const QSize &_size);
    static QByteArray jpegHeader(const QSize &_size);
    static QByteArray gifHeader(const QSize &_size);
};
