#include "platform/win32/WicImagePlugin.h"

#include "platform/win32/WicImageHandler.h"
#include "platform/win32/WicThread.h"

#include <QIODevice>
#include <QImageReader>

QImageIOPlugin::Capabilities WicImagePlugin::capabilities(QIODevice *_pDevice,
                                                          const QByteArray &_sFormat) const
{
    // Without a device Qt asks which formats to list: none by name, as they change with the
    // machine's codecs. Qt's own formats are Qt's, wherever they are read (its icons on the
    // GUI thread, say), so they are told apart before WIC is asked.
    if (!_pDevice || !_pDevice->isReadable() || _sFormat.isEmpty() ||
        QImageReader::supportedImageFormats().contains(_sFormat.toLower()))
        return Capabilities();
    const QString sFormat = QString::fromLatin1(_sFormat).toLower();
    return WicThread::current().ownSuffixes().contains(sFormat) ? CanRead : Capabilities();
}

QImageIOHandler *WicImagePlugin::create(QIODevice *_pDevice, const QByteArray &_sFormat) const
{
    QImageIOHandler *const pHandler = new WicImageHandler(_sFormat);
    pHandler->setDevice(_pDevice);
    return pHandler;
}
