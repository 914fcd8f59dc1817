/*
 * Opens one X connection on first use and wraps the few blocking requests sent on it. Callers ask
 * isValid() first, since the request methods use pConnection unchecked. Each method that sends a
 * request waits for its answer, and XcbReply frees the replies on return; atom() alone keeps
 * results, in a cache that its later calls read.
 */
#include "XcbConnection.h"

#include "XcbReply.h"

XcbConnection &XcbConnection::shared()
{
    static XcbConnection connection;
    return connection;
}

XcbConnection::XcbConnection()
{
    xcb_connection_t *pCandidate = xcb_connect(nullptr, &iScreen);
    if (xcb_connection_has_error(pCandidate)) {
        // A failed xcb_connect still returns an object, never null, which has to be released here.
        xcb_disconnect(pCandidate);
        return;
    }
    pConnection = pCandidate;
}

XcbConnection::~XcbConnection()
{
    if (pConnection)
        xcb_disconnect(pConnection);
}

void XcbConnection::roundTrip() const
{
    // The server handles requests in order, so this reply, whose content is unused, proves the
    // earlier ones processed.
    const XcbReply<xcb_get_input_focus_reply_t> pReply(
        xcb_get_input_focus_reply(pConnection, xcb_get_input_focus(pConnection), nullptr));
}

xcb_window_t XcbConnection::rootWindow() const
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(pConnection));
    // With display :0.1, iScreen is 1 and the loop steps once, to the second screen.
    for (int i = 0; i < iScreen && it.rem > 0; ++i)
        xcb_screen_next(&it);
    return it.data ? it.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_atom_t XcbConnection::atom(const QByteArray &_sName) const
{
    const auto known = atoms.constFind(_sName);
    if (known != atoms.constEnd())
        return known.value();
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(pConnection, 0, uint16_t(_sName.size()), _sName.constData());
    const XcbReply<xcb_intern_atom_reply_t> pReply(
        xcb_intern_atom_reply(pConnection, cookie, nullptr));
    // A failed request is asked again next time.
    if (!pReply)
        return xcb_atom_t(XCB_ATOM_NONE);
    atoms.insert(_sName, pReply->atom);
    return pReply->atom;
}

bool XcbConnection::windowSize(const xcb_window_t &_window, int &_iWidth, int &_iHeight) const
{
    if (_window == XCB_WINDOW_NONE)
        return false;
    // Geometry alone would also answer for a pixmap; the attributes exist for windows only.
    const auto attributesCookie = xcb_get_window_attributes(pConnection, _window);
    // Sent before the first reply is awaited, so both answers cost one round trip.
    const auto geometryCookie = xcb_get_geometry(pConnection, _window);
    xcb_generic_error_t *pError = nullptr;
    const XcbReply<xcb_get_window_attributes_reply_t> pAttributes(
        xcb_get_window_attributes_reply(pConnection, attributesCookie, &pError));
    std::free(pError);
    pError = nullptr;
    // Read even when the attributes failed, or this reply would stay queued in the connection.
    const XcbReply<xcb_get_geometry_reply_t> pReply(
        xcb_get_geometry_reply(pConnection, geometryCookie, &pError));
    std::free(pError);
    if (!pAttributes || !pReply)
        return false;
    _iWidth = pReply->width;
    _iHeight = pReply->height;
    return true;
}

bool XcbConnection::reparent(const xcb_window_t &_window, const xcb_window_t &_parent) const
{
    // Fails when the parent is gone, or is an input-only window, which holds no drawn child.
    const xcb_void_cookie_t reparentCookie =
        xcb_reparent_window_checked(pConnection, _window, _parent, 0, 0);
    // Null means success; the check blocks until the server has handled the request.
    const XcbReply<xcb_generic_error_t> pError(xcb_request_check(pConnection, reparentCookie));
    if (pError)
        return false;
    const XcbReply<xcb_query_tree_reply_t> pTree(
        xcb_query_tree_reply(pConnection, xcb_query_tree(pConnection, _window), nullptr));
    return pTree && pTree->parent == _parent;
}
