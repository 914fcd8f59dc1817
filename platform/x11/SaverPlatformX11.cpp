#include "platform/SaverPlatform.h"

#include "HostSizeFollower.h"
#include "XErrorFilter.h"
#include "XcbConnection.h"
#include "platform/posix/TerminationSignals.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

namespace
{

// Root-window property that stands for the system's screen-saver-running state; other
// processes see it with "xprop -root".
const QByteArray kSaverRunningAtom = "_PAVONA_SCREENSAVER_RUNNING";

bool isDeleteRequest(const xcb_client_message_event_t &_message)
{
    if (_message.format != 32)
        return false;
    const XcbConnection &connection = XcbConnection::shared();
    return connection.isValid() && _message.type == connection.atom("WM_PROTOCOLS") &&
           _message.data.data32[0] == connection.atom("WM_DELETE_WINDOW");
}

} // namespace

void SaverPlatform::setScreenSaverRunning(const bool &_bRunning)
{
    const XcbConnection &connection = XcbConnection::shared();
    if (!connection.isValid())
        return;
    const xcb_atom_t property = connection.atom(kSaverRunningAtom);
    if (_bRunning) {
        const uint32_t iValue = 1;
        xcb_change_property(connection.get(), XCB_PROP_MODE_REPLACE, connection.rootWindow(),
                            property, XCB_ATOM_CARDINAL, 32, 1, &iValue);
    } else {
        xcb_delete_property(connection.get(), connection.rootWindow(), property);
    }
    // A round trip, so that the change is done before anyone else looks.
    connection.roundTrip();
}

bool SaverPlatform::hostExists(const qintptr &_iHost)
{
    const XcbConnection &connection = XcbConnection::shared();
    int iWidth = 0;
    int iHeight = 0;
    return connection.isValid() && _iHost > 0 &&
           connection.windowSize(xcb_window_t(_iHost), iWidth, iHeight);
}

bool SaverPlatform::embedIntoHost(QWidget &_view, const qintptr &_iHost)
{
    int iWidth = 0;
    int iHeight = 0;
    const XcbConnection &connection = XcbConnection::shared();
    if (connection.isValid())
        connection.windowSize(xcb_window_t(_iHost), iWidth, iHeight);
    // Re-parenting behind Qt's back is undone when Qt maps the window; a foreign parent
    // window keeps Qt in the picture. The application owns the foreign window object.
    QWindow *pHost = QWindow::fromWinId(WId(_iHost));
    static_cast<QObject *>(pHost)->setParent(QCoreApplication::instance());
    _view.winId();
    _view.windowHandle()->setParent(pHost);
    _view.move(0, 0);
    _view.resize(iWidth, iHeight);
    // Qt's own request may reach the server later; the same one on our connection, checked,
    // says now whether the host takes the view. Asked twice, it changes nothing.
    return connection.isValid() &&
           connection.reparent(xcb_window_t(_view.winId()), xcb_window_t(_iHost));
}

bool SaverPlatform::isCloseMessage(const QByteArray &_sEventType, void *_pMessage,
                                   const QWidget &_view)
{
    if (_sEventType != "xcb_generic_event_t" || !_pMessage)
        return false;
    const auto *pEvent = static_cast<const xcb_generic_event_t *>(_pMessage);
    const xcb_window_t self = xcb_window_t(_view.internalWinId());
    switch (pEvent->response_type & 0x7f) {
    case XCB_DESTROY_NOTIFY:
        return reinterpret_cast<const xcb_destroy_notify_event_t *>(pEvent)->window == self;
    case XCB_CLIENT_MESSAGE: {
        const auto *pMessage = reinterpret_cast<const xcb_client_message_event_t *>(pEvent);
        return pMessage->window == self && isDeleteRequest(*pMessage);
    }
    default:
        return false;
    }
}

void SaverPlatform::silenceNativeErrors()
{
    static XErrorFilter filter;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
}

void SaverPlatform::useDesktopOpenGL()
{
    // Qt's X11 platform draws with desktop OpenGL through GLX by default.
}

bool SaverPlatform::hasSaverDaemons()
{
    return true;
}

std::unique_ptr<QObject> SaverPlatform::endOnTerminationRequests()
{
    return std::make_unique<TerminationSignals>();
}

void SaverPlatform::followHostSize(QWidget &_view, const qintptr &_iHost)
{
    new HostSizeFollower(_view, quint32(_iHost));
}

QStringList SaverPlatform::systemPictureSuffixes()
{
    // Qt's image plugins are the desktop's decoders.
    return QStringList();
}
