#include "platform/SaverPlatform.h"

#include "WicThread.h"
#include "Win32Saver.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <QWidget>
#include <QtPlugin>

// The pictures that WIC reads come through Qt's image readers; linked with the platform.
Q_IMPORT_PLUGIN(WicImagePlugin)

namespace
{

HWND toHandle(const qintptr &_iHandle)
{
    return reinterpret_cast<HWND>(_iHandle);
}

} // namespace

void SaverPlatform::setScreenSaverRunning(const bool &_bRunning)
{
    Win32Saver::setScreenSaverRunning(_bRunning);
}

bool SaverPlatform::hostExists(const qintptr &_iHost)
{
    return Win32Saver::hostExists(toHandle(_iHost));
}

bool SaverPlatform::embedIntoHost(QWidget &_view, const qintptr &_iHost)
{
    // winId() creates the native window now, before it is shown.
    const HWND self = reinterpret_cast<HWND>(_view.winId());
    const RECT client = Win32Saver::placeChild(self, toHandle(_iHost));
    _view.move(QPoint(client.left, client.top));
    _view.resize(QSize(client.right - client.left, client.bottom - client.top));
    return Win32Saver::isChildOf(self, toHandle(_iHost));
}

bool SaverPlatform::isCloseMessage(const QByteArray &, void *_pMessage, const QWidget &)
{
    // On Windows a widget is handed the messages of its own window only, each as a MSG
    // whatever the type name says.
    return Win32Saver::isCloseMessage(static_cast<const MSG *>(_pMessage));
}

void SaverPlatform::silenceNativeErrors()
{
    // Win32 reports failures through results, which are ignored; nothing is printed.
}

void SaverPlatform::useDesktopOpenGL()
{
    // Without it Qt may fall back to ANGLE, which lacks fixed-function OpenGL.
    QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
}

bool SaverPlatform::hasSaverDaemons()
{
    return false;
}

std::unique_ptr<QObject> SaverPlatform::endOnTerminationRequests()
{
    // The control panel and the launcher end a saver through its windows' messages.
    return nullptr;
}

void SaverPlatform::followHostSize(QWidget &, const qintptr &)
{
    // The control panel's preview host keeps its size while the preview lives.
}

QStringList SaverPlatform::systemPictureSuffixes()
{
    // Asked on the thread that lists, which joins COM for itself.
    return WicThread::current().decoderSuffixes();
}
