#include "HostSizeFollower.h"

#include <QSocketNotifier>
#include <QWidget>

#include <cstdlib>
#include <memory>

HostSizeFollower::HostSizeFollower(QWidget &_view, const quint32 &_iHost)
    : QObject(&_view), view(_view), iHost(_iHost)
{
    if (!connection.isValid())
        return;
    const uint32_t iMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection.get(), iHost, XCB_CW_EVENT_MASK, &iMask);
    xcb_flush(connection.get());
    pNotifier =
        new QSocketNotifier(xcb_get_file_descriptor(connection.get()), QSocketNotifier::Read, this);
    connect(pNotifier, SIGNAL(activated(int)), this, SLOT(slotEvents()));
}

HostSizeFollower::~HostSizeFollower() = default;

void HostSizeFollower::slotEvents()
{
    while (xcb_generic_event_t *pRaw = xcb_poll_for_event(connection.get())) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> pEvent(pRaw, &std::free);
        if ((pEvent->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY)
            continue;
        const auto *pConfigure = reinterpret_cast<const xcb_configure_notify_event_t *>(pRaw);
        if (pConfigure->window == iHost)
            view.resize(pConfigure->width, pConfigure->height);
    }
    // A broken connection would wake the notifier for ever.
    if (xcb_connection_has_error(connection.get()))
        pNotifier->setEnabled(false);
}
