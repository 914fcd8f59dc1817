#pragma once

#include <QImageIOPlugin>

// Qt's image reader for the pictures that only the system's decoders read (HEIC, AVIF, JPEG XR,
// camera RAW and what else the machine has codecs for), through WicImageHandler. Which formats
// they are is known only at run time: a name ending counts when a decoder registered with
// WIC on this machine reads it and no reader of Qt's own does, so that Qt keeps reading its
// own formats. The contents alone never choose it. Its one key, "wic", names the system's
// decoders as a whole; Qt asks a plugin about a format only if it has a key.
class WicImagePlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "WicImagePlugin.json")

public:
    Capabilities capabilities(QIODevice *_pDevice, const QByteArray &_sFormat) const override;
    QImageIOHandler *create(QIODevice *_pDevice,
                            const QByteArray &_sFormat = QByteArray()) const override;
};
