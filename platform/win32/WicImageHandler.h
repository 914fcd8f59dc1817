#pragma once

#include <QByteArray>
#include <QImageIOHandler>
#include <QSize>

#include <wincodec.h>
#include <wrl/client.h>

// Reads a picture through the decoders of the Windows Imaging Component: the first frame,
// scaled while it is read when a scaled size is asked for, standing as its orientation tag
// says through Qt's image transformation. The size and the orientation come from the header
// and the metadata, before any pixel is decoded, so that Qt's image reader can refuse a picture
// that is too large first. The decoder reads the device that the reader was given.
class WicImageHandler : public QImageIOHandler
{
public:
    // _sFormat is the name ending by which the picture came, which the reader reports.
    explicit WicImageHandler(const QByteArray &_sFormat);

    bool canRead() const override;
    bool read(QImage *_pImage) override;
    QVariant option(ImageOption _option) const override;
    void setOption(ImageOption _option, const QVariant &_value) override;
    bool supportsOption(ImageOption _option) const override;

private:
    // Makes the decoder of the device's picture and takes its first frame, once.
    bool open() const;
    // The orientation tag of the frame's metadata, 1 (upright) when it has none.
    int orientationTag() const;

    QSize sizeScaled;
    mutable bool bOpened = false;
    // The frame is released before its decoder.
    mutable Microsoft::WRL::ComPtr<IWICBitmapDecoder> pDecoder;
    mutable Microsoft::WRL::ComPtr<IWICBitmapFrameDecode> pFrame;
    mutable QSize sizeStored;
};
