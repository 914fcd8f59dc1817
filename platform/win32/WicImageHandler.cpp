#include "platform/win32/WicImageHandler.h"

#include "platform/win32/WicStream.h"
#include "platform/win32/WicThread.h"

#include <QImage>
#include <QVariant>

#include <climits>

using Microsoft::WRL::ComPtr;

namespace
{
// Where the orientation tag lies: the photo policy, which Windows maps for every container it
// knows, then the EXIF block of a JPEG and the first directory of a TIFF.
const wchar_t *const kOrientationQueries[] = {L"System.Photo.Orientation",
                                              L"/app1/ifd/{ushort=274}", L"/ifd/{ushort=274}"};

// The transformation that stands up a picture whose orientation tag is _iTag (1 to 8).
QImageIOHandler::Transformations transformationFor(const int &_iTag)
{
    static const QImageIOHandler::Transformations kByTag[] = {
        QImageIOHandler::TransformationNone,
        QImageIOHandler::TransformationMirror,
        QImageIOHandler::TransformationRotate180,
        QImageIOHandler::TransformationFlip,
        QImageIOHandler::TransformationFlipAndRotate90,
        QImageIOHandler::TransformationRotate90,
        QImageIOHandler::TransformationMirrorAndRotate90,
        QImageIOHandler::TransformationRotate270};
    return _iTag >= 1 && _iTag <= 8 ? kByTag[_iTag - 1] : QImageIOHandler::TransformationNone;
}
} // namespace

WicImageHandler::WicImageHandler(const QByteArray &_sFormat)
{
    setFormat(_sFormat);
}

bool WicImageHandler::open() const
{
    if (bOpened)
        return bool(pFrame);
    bOpened = true;
    IWICImagingFactory *const pFactory = WicThread::current().factory();
    if (!device() || !pFactory)
        return false;
    ComPtr<IStream> pStream;
    pStream.Attach(WicStream::create(*device()));
    ComPtr<IWICBitmapDecoder> pOpened;
    ComPtr<IWICBitmapFrameDecode> pFirst;
    UINT iWidth = 0;
    UINT iHeight = 0;
    if (FAILED(pFactory->CreateDecoderFromStream(
            pStream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, pOpened.GetAddressOf())) ||
        FAILED(pOpened->GetFrame(0, pFirst.GetAddressOf())) ||
        FAILED(pFirst->GetSize(&iWidth, &iHeight)) || iWidth == 0 || iHeight == 0 ||
        iWidth > INT_MAX || iHeight > INT_MAX)
        return false;
    pDecoder = pOpened;
    pFrame = pFirst;
    sizeStored = QSize(int(iWidth), int(iHeight));
    return true;
}

bool WicImageHandler::canRead() const
{
    return open();
}

bool WicImageHandler::read(QImage *_pImage)
{
    IWICImagingFactory *const pFactory = WicThread::current().factory();
    if (!open() || !pFactory)
        return false;
    const QSize sizeRead = sizeScaled.isValid() && !sizeScaled.isEmpty() ? sizeScaled : sizeStored;
    // Every pixel format that a decoder gives becomes Qt's premultiplied ARGB, scaled after.
    ComPtr<IWICFormatConverter> pConverter;
    if (FAILED(pFactory->CreateFormatConverter(pConverter.GetAddressOf())) ||
        FAILED(pConverter->Initialize(pFrame.Get(), GUID_WICPixelFormat32bppPBGRA,
                                      WICBitmapDitherTypeNone, nullptr, 0.0,
                                      WICBitmapPaletteTypeCustom)))
        return false;
    ComPtr<IWICBitmapSource> pSource = pConverter;
    if (sizeRead != sizeStored) {
        ComPtr<IWICBitmapScaler> pScaler;
        if (FAILED(pFactory->CreateBitmapScaler(pScaler.GetAddressOf())) ||
            FAILED(pScaler->Initialize(pConverter.Get(), UINT(sizeRead.width()),
                                       UINT(sizeRead.height()), WICBitmapInterpolationModeFant)))
            return false;
        pSource = pScaler;
    }
    QImage image(sizeRead, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull() || image.sizeInBytes() > UINT_MAX)
        return false;
    if (FAILED(pSource->CopyPixels(nullptr, UINT(image.bytesPerLine()), UINT(image.sizeInBytes()),
                                   image.bits())))
        return false;
    *_pImage = image;
    return true;
}

int WicImageHandler::orientationTag() const
{
    ComPtr<IWICMetadataQueryReader> pMetadata;
    if (!open() || FAILED(pFrame->GetMetadataQueryReader(pMetadata.GetAddressOf())))
        return 1;
    for (const wchar_t *pQuery : kOrientationQueries) {
        PROPVARIANT value;
        PropVariantInit(&value);
        const bool bFound =
            SUCCEEDED(pMetadata->GetMetadataByName(pQuery, &value)) && value.vt == VT_UI2;
        const int iTag = bFound ? value.uiVal : 0;
        PropVariantClear(&value);
        if (bFound)
            return iTag;
    }
    return 1;
}

QVariant WicImageHandler::option(ImageOption _option) const
{
    switch (_option) {
    case Size:
        return open() ? QVariant(sizeStored) : QVariant();
    case ScaledSize:
        return sizeScaled;
    case ImageTransformation:
        return int(transformationFor(orientationTag()));
    default:
        return QVariant();
    }
}

void WicImageHandler::setOption(ImageOption _option, const QVariant &_value)
{
    if (_option == ScaledSize)
        sizeScaled = _value.toSize();
}

bool WicImageHandler::supportsOption(ImageOption _option) const
{
    return _option == Size || _option == ScaledSize || _option == ImageTransformation;
}
