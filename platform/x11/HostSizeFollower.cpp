#include "HostSizeFollower.h"

#include "XcbConnection.h"
#include "XcbReply.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>
#include <QWidget>

HostSizeFollower::HostSizeFollower(QWidget &_view, const quint32 &_iHost)
    : QObject(&_view), view(_view), iHost(_iHost)
{
    const XcbConnection &connection = XcbConnection::shared();
    if (!connection.isValid())
        return;
    const uint32_t iMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection.get(), iHost, XCB_CW_EVENT_MASK, &iMask);
    xcb_flush(connection.get());
    pNotifier =
        new QSocketNotifier(xcb_get_file_descriptor(connection.get()), QSocketNotifier::Read, this);
    connect(pNotifier, SIGNAL(activated(int)), this, SLOT(slotEvents()));
    // A request that waits for its reply on the shared connection reads the events that came
    // before it into XCB's queue, and the socket no longer tells of them.
    connect(QAbstractEventDispatcher::instance(), SIGNAL(aboutToBlock()), this,
            SLOT(slotQueuedEvents()));
}

// The connection is the program's and stays open; only the notifier goes, with this object.
HostSizeFollower::~HostSizeFollower() = default;

void HostSizeFollower::slotEvents()
{
    xcb_connection_t *pConnection = XcbConnection::shared().get();
    while (xcb_generic_event_t *pRaw = xcb_poll_for_event(pConnection))
        follow(pRaw);
    // A broken connection would wake the notifier for ever.
    if (xcb_connection_has_error(pConnection))
        pNotifier->setEnabled(false);
}

void HostSizeFollower::slotQueuedEvents()
{
    while (xcb_generic_event_t *pRaw = xcb_poll_for_queued_event(XcbConnection::shared().get()))
        follow(pRaw);
}

void HostSizeFollower::follow(xcb_generic_event_t *_pRaw)
{
    const XcbReply<xcb_generic_event_t> pEvent(_pRaw);
    if ((pEvent->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY)
        return;
    const auto *pConfigure = reinterpret_cast<const xcb_configure_notify_event_t *>(_pRaw);
    if (pConfigure->window == iHost)
        view.resize(pConfigure->width, pConfigure->height);
}
