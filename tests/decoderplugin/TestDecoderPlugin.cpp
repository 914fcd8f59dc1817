/*
 * Recognises its format by the magic bytes at the start of a device, then carries out the action
 * named there before painting a plain picture. The plugin asks the handler's static canRead() when
 * no format is named, and create() ties a new handler to the device. The size comes from a
 * constant, so a reader can learn it without setting off the action in read().
 */
#include "TestDecoderPlugin.h"

#include <QColor>
#include <QImage>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const QByteArray kMagic = "pavona-test-decoder ";
const QSize kSize(640, 480);
constexpr size_t kHogBlock = size_t(64) << 20;
constexpr size_t kHogMost = size_t(3) << 30;

void spin()
{
    // The volatile counter makes each step an observable access, so the compiler may not drop the
    // endless loop.
    for (volatile quint64 i = 0;; ++i) {
    }
}

// Touched, so that the memory is really taken; false once an allocation fails.
bool hog()
{
    std::vector<char *> vBlocks;
    bool bFailed = false;
    // Blocks are kept until the loop ends, so the memory held grows to at most 48 blocks of 64
    // MiB.
    for (size_t iTaken = 0; iTaken < kHogMost && !bFailed; iTaken += kHogBlock) {
        char *pBlock = static_cast<char *>(std::malloc(kHogBlock));
        bFailed = !pBlock;
        if (pBlock) {
            std::memset(pBlock, 1, kHogBlock);
            vBlocks.push_back(pBlock);
        }
    }
    for (char *pBlock : vBlocks)
        std::free(pBlock);
    return !bFailed;
}
} // namespace

bool TestDecoderHandler::canRead(QIODevice *_pDevice)
{
    // Peeking leaves the bytes unread, so read() still finds the magic as word 0.
    return _pDevice && _pDevice->peek(kMagic.size()) == kMagic;
}

bool TestDecoderHandler::canRead() const
{
    if (!canRead(device()))
        return false;
    setFormat("pvt");
    return true;
}

bool TestDecoderHandler::read(QImage *_pImage)
{
    const QList<QByteArray> listWords = device()->readAll().simplified().split(' ');
    // In "pavona-test-decoder sleep 200 #ff0000", word 1 is "sleep", word 2 "200" and the last the
    // colour.
    const QByteArray sAction = listWords.value(1);
    if (sAction == "spin")
        spin();
    else if (sAction == "crash")
        std::abort();
    else if (sAction == "hog" && !hog())
        return false;
    else if (sAction == "sleep")
        QThread::msleep(listWords.value(2).toULong());
    QImage image(kSize, QImage::Format_RGB32);
    image.fill(QColor(QString::fromLatin1(listWords.last())));
    *_pImage = image;
    return true;
}

QVariant TestDecoderHandler::option(ImageOption _option) const
{
    return _option == Size ? QVariant(kSize) : QVariant();
}

bool TestDecoderHandler::supportsOption(ImageOption _option) const
{
    return _option == Size;
}

QImageIOPlugin::Capabilities TestDecoderPlugin::capabilities(QIODevice *_pDevice,
                                                             const QByteArray &_sFormat) const
{
    if (_sFormat == "pvt" || (_sFormat.isEmpty() && TestDecoderHandler::canRead(_pDevice)))
        return CanRead;
    return {};
}

QImageIOHandler *TestDecoderPlugin::create(QIODevice *_pDevice, const QByteArray &_sFormat) const
{
    QImageIOHandler *pHandler = new TestDecoderHandler;
    pHandler->setDevice(_pDevice);
    pHandler->setFormat(_sFormat);
    return pHandler;
}
