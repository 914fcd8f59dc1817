#include "PictureFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>

#include <cmath>

namespace
{

void appendBigEndian32(QByteArray &_bytes, const quint32 &_iValue)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        _bytes.append(char((_iValue >> shift) & 0xff));
}

void appendBigEndian16(QByteArray &_bytes, const quint32 &_iValue)
{
    _bytes.append(char((_iValue >> 8) & 0xff));
    _bytes.append(char(_iValue & 0xff));
}

void appendLittleEndian16(QByteArray &_bytes, const quint32 &_iValue)
{
    _bytes.append(char(_iValue & 0xff));
    _bytes.append(char((_iValue >> 8) & 0xff));
}

void appendLittleEndian32(QByteArray &_bytes, const quint32 &_iValue)
{
    appendLittleEndian16(_bytes, _iValue & 0xffff);
    appendLittleEndian16(_bytes, _iValue >> 16);
}

quint32 crc32(const QByteArray &_bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char c : _bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// One PNG chunk: length, type, data and the CRC that readers check.
QByteArray pngChunk(const QByteArray &_sType, const QByteArray &_data)
{
    QByteArray chunk;
    appendBigEndian32(chunk, quint32(_data.size()));
    const QByteArray typed = _sType + _data;
    chunk += typed;
    appendBigEndian32(chunk, crc32(typed));
    return chunk;
}

// Writes deflate bits least significant first, as the format wants.
class BitWriter
{
public:
    // Huffman codes go in most significant bit first.
    void putCode(const quint32 &_iCode, const int &_iBits)
    {
        for (int bit = _iBits - 1; bit >= 0; --bit)
            putBit((_iCode >> bit) & 1u);
    }
    void putBit(const quint32 &_iBit)
    {
        iByte |= quint8(_iBit << iUsed);
        if (++iUsed == 8)
            flush();
    }
    QByteArray take()
    {
        if (iUsed > 0)
            flush();
        return bytes;
    }

private:
    void flush()
    {
        bytes.append(char(iByte));
        iByte = 0;
        iUsed = 0;
    }
    QByteArray bytes;
    quint8 iByte = 0;
    int iUsed = 0;
};

// A zlib stream of _iCount zero bytes: one literal, then copies of 258 bytes at distance 1,
// in a single block with the fixed Huffman codes.
QByteArray zlibZeros(const qint64 &_iCount)
{
    constexpr quint32 kLiteralZero = 0x30; // 8 bits
    constexpr quint32 kLength258 = 0xc5;   // 8 bits, no extra bits
    constexpr quint32 kEndOfBlock = 0x00;  // 7 bits
    BitWriter writer;
    writer.putBit(1); // last block
    writer.putBit(1); // fixed Huffman codes: type 01, least significant bit first
    writer.putBit(0);
    writer.putCode(kLiteralZero, 8);
    const qint64 iCopies = (_iCount - 1) / 258;
    for (qint64 i = 0; i < iCopies; ++i) {
        writer.putCode(kLength258, 8);
        writer.putCode(0, 5); // distance 1
    }
    for (qint64 i = 1 + iCopies * 258; i < _iCount; ++i)
        writer.putCode(kLiteralZero, 8);
    writer.putCode(kEndOfBlock, 7);
    QByteArray stream("\x78\x01", 2);
    stream += writer.take();
    const quint32 iAdler = (quint32(_iCount % 65521) << 16) | 1u;
    appendBigEndian32(stream, iAdler);
    return stream;
}

// The start of a baseline JPEG: one quantisation table, all ones, and a frame of 8 bits with
// _iComponents components sampled 1x1.
QByteArray jpegStart(const QSize &_size, const char &_iComponents)
{
    QByteArray jpeg("\xff\xd8", 2);
    jpeg.append("\xff\xdb", 2);
    appendBigEndian16(jpeg, 67);
    jpeg.append(char(0));
    jpeg.append(QByteArray(64, char(1)));
    jpeg.append("\xff\xc0", 2);
    appendBigEndian16(jpeg, 8 + 3 * quint32(_iComponents));
    jpeg.append(char(8));
    appendBigEndian16(jpeg, quint32(_size.height()));
    appendBigEndian16(jpeg, quint32(_size.width()));
    jpeg.append(_iComponents);
    for (char id = 1; id <= _iComponents; ++id) {
        jpeg.append(id);
        jpeg.append(char(0x11));
        jpeg.append(char(0));
    }
    return jpeg;
}

QByteArray pngSignature()
{
    return QByteArray("\x89PNG\r\n\x1a\n", 8);
}

QByteArray pngIhdr(const QSize &_size, const char &_iColourType)
{
    QByteArray ihdr;
    appendBigEndian32(ihdr, quint32(_size.width()));
    appendBigEndian32(ihdr, quint32(_size.height()));
    ihdr.append(char(8)); // bits per sample
    ihdr.append(_iColourType);
    ihdr.append(char(0)); // deflate
    ihdr.append(char(0)); // adaptive filtering
    ihdr.append(char(0)); // not interlaced
    return pngChunk("IHDR", ihdr);
}

// Image data of a GIF whose pixels all have colour index 0. Qt writes no GIF, so the LZW
// codes are made here: nine-bit literal codes only, with a clear code often enough that the
// decoder's table never grows past nine bits.
QByteArray gifZeroPixels(const qint64 &_iPixels)
{
    constexpr int kMinCodeSize = 8;
    constexpr quint32 kClear = 256;
    constexpr quint32 kEnd = 257;
    constexpr int kLiteralsPerClear = 200;
    QByteArray codes;
    quint32 iBits = 0;
    int iBitCount = 0;
    const auto put = [&](const quint32 &_iCode) {
        iBits |= _iCode << iBitCount;
        iBitCount += 9;
        while (iBitCount >= 8) {
            codes.append(char(iBits & 0xff));
            iBits >>= 8;
            iBitCount -= 8;
        }
    };
    for (qint64 i = 0; i < _iPixels; ++i) {
        if (i % kLiteralsPerClear == 0)
            put(kClear);
        put(0);
    }
    put(kEnd);
    if (iBitCount > 0)
        codes.append(char(iBits & 0xff));
    QByteArray data(1, char(kMinCodeSize));
    for (int i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        data.append(char(block.size()));
        data.append(block);
    }
    data.append(char(0));
    return data;
}

QByteArray gifSolid(const QSize &_size, const QColor &_color)
{
    QByteArray gif("GIF89a");
    appendLittleEndian16(gif, quint32(_size.width()));
    appendLittleEndian16(gif, quint32(_size.height()));
    gif.append(char(0xf7)); // global colour table of 256 entries
    gif.append(char(0));
    gif.append(char(0));
    QByteArray table(3 * 256, char(0));
    table[0] = char(_color.red());
    table[1] = char(_color.green());
    table[2] = char(_color.blue());
    gif.append(table);
    gif.append(char(0x2c));
    appendLittleEndian16(gif, 0);
    appendLittleEndian16(gif, 0);
    appendLittleEndian16(gif, quint32(_size.width()));
    appendLittleEndian16(gif, quint32(_size.height()));
    gif.append(char(0));
    gif.append(gifZeroPixels(qint64(_size.width()) * _size.height()));
    gif.append(char(0x3b));
    return gif;
}

} // namespace

bool PictureFixtures::writeSolid(const QString &_sPath, const QSize &_size, const QColor &_color,
                                 const char *_pFormat)
{
    const QByteArray sFormat = _pFormat ? QByteArray(_pFormat) : QByteArray();
    if (sFormat == "gif" || (sFormat.isEmpty() && _sPath.endsWith(".gif", Qt::CaseInsensitive)))
        return writeBytes(_sPath, gifSolid(_size, _color));
    QImage image(_size, QImage::Format_RGB32);
    image.fill(_color);
    return image.save(_sPath, _pFormat);
}

QImage PictureFixtures::gradient(const QSize &_size, const int &_iSeed)
{
    QImage image(_size, QImage::Format_RGB32);
    QLinearGradient sky(0, 0, _size.width(), _size.height());
    sky.setColorAt(0.0, QColor::fromHsv((_iSeed * 67) % 360, 160, 250));
    sky.setColorAt(1.0, QColor::fromHsv((_iSeed * 67 + 140) % 360, 220, 90));
    QPainter painter(&image);
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(_size.width() * (0.3 + 0.1 * (_iSeed % 5)), _size.height() * 0.45);
    const double dRadius = std::min(_size.width(), _size.height()) * 0.35;
    QRadialGradient sun(centre, dRadius);
    sun.setColorAt(0.0, QColor(255, 250, 220));
    sun.setColorAt(0.6, QColor::fromHsv((_iSeed * 67 + 40) % 360, 200, 240, 180));
    sun.setColorAt(1.0, Qt::transparent);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sun);
    painter.drawEllipse(centre, dRadius, dRadius);
    return image;
}

bool PictureFixtures::writeGradient(const QString &_sPath, const QSize &_size, const int &_iSeed,
                                    const char *_pFormat)
{
    return gradient(_size, _iSeed).save(_sPath, _pFormat, 90);
}

QImage PictureFixtures::photo(const QSize &_size, const int &_iSeed)
{
    QImage image = gradient(_size, _iSeed);
    // Grain of up to 24 levels either way, the same on every channel, from a plain
    // linear congruential sequence so that the same seed gives the same picture.
    quint32 iState = quint32(_iSeed) * 2654435761u + 1u;
    for (int y = 0; y < image.height(); ++y) {
        QRgb *pLine = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            iState = iState * 1664525u + 1013904223u;
            const int iGrain = int(iState >> 24) % 49 - 24;
            const QRgb rgb = pLine[x];
            pLine[x] =
                qRgb(qBound(0, qRed(rgb) + iGrain, 255), qBound(0, qGreen(rgb) + iGrain, 255),
                     qBound(0, qBlue(rgb) + iGrain, 255));
        }
    }
    return image;
}

bool PictureFixtures::writePhoto(const QString &_sPath, const QSize &_size, const int &_iSeed,
                                 const char *_pFormat)
{
    // For PNG, Qt takes the quality for the compression level, and 90 would store the data
    // uncompressed; a camera's JPEG comes at about 90.
    const QString sFormat = _pFormat ? QString(_pFormat) : QFileInfo(_sPath).suffix();
    const bool bJpeg = sFormat.compare("jpg", Qt::CaseInsensitive) == 0 ||
                       sFormat.compare("jpeg", Qt::CaseInsensitive) == 0;
    return photo(_size, _iSeed).save(_sPath, _pFormat, bJpeg ? 90 : -1);
}

bool PictureFixtures::writeTruncated(const QString &_sSource, const QString &_sPath,
                                     const qint64 &_iBytes)
{
    QFile source(_sSource);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    return writeBytes(_sPath, source.read(_iBytes));
}

bool PictureFixtures::writeBytes(const QString &_sPath, const QByteArray &_bytes)
{
    QFile file(_sPath);
    return file.open(QIODevice::WriteOnly) && file.write(_bytes) == _bytes.size();
}

bool PictureFixtures::writeOversizedHeader(const QString &_sPath, const QByteArray &_sFormat,
                                           const QSize &_size)
{
    if (_sFormat == "png")
        return writeBytes(_sPath, pngHeader(_size));
    if (_sFormat == "bmp")
        return writeBytes(_sPath, bmpHeader(_size));
    if (_sFormat == "jpeg")
        return writeBytes(_sPath, jpegHeader(_size));
    if (_sFormat == "gif")
        return writeBytes(_sPath, gifHeader(_size));
    return false;
}

bool PictureFixtures::writePngBomb(const QString &_sPath, const QSize &_size)
{
    constexpr char kTrueColour = 2;
    // Every row: filter byte 0, then three zero bytes per pixel.
    const qint64 iRaw = qint64(_size.height()) * (1 + 3 * qint64(_size.width()));
    const QByteArray png = pngSignature() + pngIhdr(_size, kTrueColour) +
                           pngChunk("IDAT", zlibZeros(iRaw)) + pngChunk("IEND", QByteArray());
    return writeBytes(_sPath, png);
}

bool PictureFixtures::writeFlatJpeg(const QString &_sPath, const QSize &_size)
{
    QByteArray jpeg = jpegStart(_size, 1);
    // A DC and an AC table of one one-bit code each: "no change" and "end of block".
    for (const char iClass : {char(0x00), char(0x10)}) {
        jpeg.append("\xff\xc4", 2);
        appendBigEndian16(jpeg, 2 + 1 + 16 + 1);
        jpeg.append(iClass);
        QByteArray counts(16, char(0));
        counts[0] = char(1);
        jpeg.append(counts);
        jpeg.append(char(0));
    }
    jpeg.append("\xff\xda", 2);
    appendBigEndian16(jpeg, 8);
    jpeg.append("\x01\x01\x00\x00\x3f\x00", 6);
    // Every block: DC code 0, then end of block 0.
    const qint64 iBlocks = qint64((_size.width() + 7) / 8) * ((_size.height() + 7) / 8);
    jpeg.append(QByteArray(int((2 * iBlocks + 7) / 8), char(0)));
    jpeg.append("\xff\xd9", 2);
    return writeBytes(_sPath, jpeg);
}

QByteArray PictureFixtures::withOrientation(const QByteArray &_jpeg, const int &_iOrientation)
{
    // Little-endian TIFF header, then one directory with one entry: tag 0x0112, type SHORT.
    QByteArray tiff("II*\0", 4);
    appendLittleEndian32(tiff, 8);
    appendLittleEndian16(tiff, 1);
    appendLittleEndian16(tiff, 0x0112);
    appendLittleEndian16(tiff, 3);
    appendLittleEndian32(tiff, 1);
    appendLittleEndian16(tiff, quint32(_iOrientation));
    appendLittleEndian16(tiff, 0);
    appendLittleEndian32(tiff, 0); // no next directory
    const QByteArray exif = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    appendBigEndian16(segment, quint32(exif.size() + 2));
    return _jpeg.left(2) + segment + exif + _jpeg.mid(2);
}

QByteArray PictureFixtures::pngHeader(const QSize &_size)
{
    constexpr char kTrueColourAlpha = 6;
    // Readers want one data chunk before the end; it holds a few rows' worth of zeros.
    return pngSignature() + pngIhdr(_size, kTrueColourAlpha) + pngChunk("IDAT", zlibZeros(1024)) +
           pngChunk("IEND", QByteArray());
}

QByteArray PictureFixtures::bmpHeader(const QSize &_size)
{
    constexpr quint32 kHeaderBytes = 14 + 40;
    QByteArray bmp("BM");
    appendLittleEndian32(bmp, kHeaderBytes);
    appendLittleEndian32(bmp, 0);
    appendLittleEndian32(bmp, kHeaderBytes);
    appendLittleEndian32(bmp, 40);
    appendLittleEndian32(bmp, quint32(_size.width()));
    appendLittleEndian32(bmp, quint32(_size.height()));
    appendLittleEndian16(bmp, 1);  // planes
    appendLittleEndian16(bmp, 24); // bits per pixel
    appendLittleEndian32(bmp, 0);  // uncompressed
    appendLittleEndian32(bmp, 0);  // image bytes, may be 0 when uncompressed
    appendLittleEndian32(bmp, 2835);
    appendLittleEndian32(bmp, 2835);
    appendLittleEndian32(bmp, 0);
    appendLittleEndian32(bmp, 0);
    return bmp;
}

QByteArray PictureFixtures::jpegHeader(const QSize &_size)
{
    QByteArray jpeg = jpegStart(_size, 3);
    // Start of scan, then the end of the picture at once.
    jpeg.append("\xff\xda", 2);
    appendBigEndian16(jpeg, 12);
    jpeg.append(char(3));
    for (char id = 1; id <= 3; ++id) {
        jpeg.append(id);
        jpeg.append(char(0));
    }
    jpeg.append(char(0));
    jpeg.append(char(63));
    jpeg.append(char(0));
    jpeg.append("\xff\xd9", 2);
    return jpeg;
}

QByteArray PictureFixtures::gifHeader(const QSize &_size)
{
    QByteArray gif("GIF89a");
    appendLittleEndian16(gif, quint32(_size.width()));
    appendLittleEndian16(gif, quint32(_size.height()));
    gif.append(char(0x80)); // global colour table of two entries
    gif.append(char(0));
    gif.append(char(0));
    gif.append(QByteArray("\x00\x00\x00\xff\xff\xff", 6));
    gif.append(char(0x2c)); // image descriptor covering the whole screen
    appendLittleEndian16(gif, 0);
    appendLittleEndian16(gif, 0);
    appendLittleEndian16(gif, quint32(_size.width()));
    appendLittleEndian16(gif, quint32(_size.height()));
    gif.append(char(0));
    gif.append(char(2)); // LZW minimum code size
    gif.append(char(2)); // one data block of two bytes: clear code, end code
    gif.append("\x4c\x01", 2);
    gif.append(char(0));
    gif.append(char(0x3b)); // trailer
    return gif;
}

int PictureFixtures::countPixelsNear(const QImage &_image, const QColor &_color)
{
    constexpr int kTolerance = 55;
    const QImage image = _image.convertToFormat(QImage::Format_RGB32);
    int iCount = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *pLine = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAbs(qRed(pLine[x]) - _color.red()) <= kTolerance &&
                qAbs(qGreen(pLine[x]) - _color.green()) <= kTolerance &&
                qAbs(qBlue(pLine[x]) - _color.blue()) <= kTolerance)
                ++iCount;
    }
    return iCount;
}
