/*
 * Stops Qt from handling XCB events of response type 0, the mark of an error, by answering true.
 */
#include "XErrorFilter.h"

#include <QByteArray>

#include <xcb/xcb.h>

bool XErrorFilter::nativeEventFilter(const QByteArray &_sEventType, void *_pMessage, long *)
{
    if (_sEventType != "xcb_generic_event_t" || !_pMessage)
        return false;
    const auto *pEvent = static_cast<const xcb_generic_event_t *>(_pMessage);
    return pEvent->response_type == 0;
}
