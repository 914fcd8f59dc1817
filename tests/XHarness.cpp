#include "XHarness.h"

#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace
{

struct FreeDeleter {
    void operator()(void *_p) const { std::free(_p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace

XHarness::XHarness()
{
    int iScreen = 0;
    pConnection = xcb_connect(nullptr, &iScreen);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(pConnection));
    for (int i = 0; i < iScreen; ++i)
        xcb_screen_next(&it);
    pScreen = it.data;
    rootWindow = pScreen->root;
}

XHarness::~XHarness()
{
    xcb_disconnect(pConnection);
}

void XHarness::sync() const
{
    // A round trip: everything sent before has reached the server.
    std::free(xcb_get_input_focus_reply(pConnection, xcb_get_input_focus(pConnection), nullptr));
}

QSize XHarness::screenSize() const
{
    return QSize(pScreen->width_in_pixels, pScreen->height_in_pixels);
}

xcb_atom_t XHarness::atom(const QByteArray &_sName) const
{
    const Reply<xcb_intern_atom_reply_t> pReply(xcb_intern_atom_reply(
        pConnection, xcb_intern_atom(pConnection, 0, _sName.size(), _sName.constData()), nullptr));
    return pReply ? pReply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t XHarness::createHost(const QRect &_geometry)
{
    const xcb_window_t window = xcb_generate_id(pConnection);
    const uint32_t values[] = {pScreen->white_pixel};
    xcb_create_window(pConnection, XCB_COPY_FROM_PARENT, window, rootWindow, _geometry.x(),
                      _geometry.y(), _geometry.width(), _geometry.height(), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, pScreen->root_visual, XCB_CW_BACK_PIXEL,
                      values);
    xcb_map_window(pConnection, window);
    sync();
    return window;
}

void XHarness::destroyWindow(const xcb_window_t &_window)
{
    xcb_destroy_window(pConnection, _window);
    sync();
}

QList<xcb_window_t> XHarness::children(const xcb_window_t &_parent) const
{
    QList<xcb_window_t> listChildren;
    const Reply<xcb_query_tree_reply_t> pReply(
        xcb_query_tree_reply(pConnection, xcb_query_tree(pConnection, _parent), nullptr));
    if (!pReply)
        return listChildren;
    const xcb_window_t *pChildren = xcb_query_tree_children(pReply.get());
    for (int i = 0; i < xcb_query_tree_children_length(pReply.get()); ++i)
        listChildren.append(pChildren[i]);
    return listChildren;
}

bool XHarness::isViewable(const xcb_window_t &_window) const
{
    const Reply<xcb_get_window_attributes_reply_t> pReply(xcb_get_window_attributes_reply(
        pConnection, xcb_get_window_attributes(pConnection, _window), nullptr));
    return pReply && pReply->map_state == XCB_MAP_STATE_VIEWABLE;
}

QRect XHarness::geometry(const xcb_window_t &_window) const
{
    const Reply<xcb_get_geometry_reply_t> pReply(
        xcb_get_geometry_reply(pConnection, xcb_get_geometry(pConnection, _window), nullptr));
    return pReply ? QRect(pReply->x, pReply->y, pReply->width, pReply->height) : QRect();
}

QByteArray XHarness::windowName(const xcb_window_t &_window) const
{
    const Reply<xcb_get_property_reply_t> pReply(
        xcb_get_property_reply(pConnection,
                               xcb_get_property(pConnection, 0, _window, atom("_NET_WM_NAME"),
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr));
    if (!pReply)
        return QByteArray();
    return QByteArray(static_cast<const char *>(xcb_get_property_value(pReply.get())),
                      xcb_get_property_value_length(pReply.get()));
}

xcb_window_t XHarness::topLevelOf(const qint64 &_iPid) const
{
    const xcb_atom_t pidAtom = atom("_NET_WM_PID");
    for (const xcb_window_t window : children(rootWindow)) {
        const Reply<xcb_get_property_reply_t> pReply(xcb_get_property_reply(
            pConnection, xcb_get_property(pConnection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!pReply || xcb_get_property_value_length(pReply.get()) != 4)
            continue;
        const auto iPid = *static_cast<const uint32_t *>(xcb_get_property_value(pReply.get()));
        if (iPid == _iPid && isViewable(window))
            return window;
    }
    return XCB_WINDOW_NONE;
}

xcb_window_t XHarness::viewableChildOf(const xcb_window_t &_parent) const
{
    for (const xcb_window_t window : children(_parent))
        if (isViewable(window))
            return window;
    return XCB_WINDOW_NONE;
}

bool XHarness::rootHasProperty(const QByteArray &_sName) const
{
    const Reply<xcb_get_property_reply_t> pReply(xcb_get_property_reply(
        pConnection,
        xcb_get_property(pConnection, 0, rootWindow, atom(_sName), XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
        nullptr));
    return pReply && pReply->type != XCB_ATOM_NONE;
}

void XHarness::sendClientMessage(const xcb_window_t &_window, const QByteArray &_sType,
                                 const QByteArray &_sFirstAtom)
{
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = _window;
    event.type = atom(_sType);
    event.data.data32[0] = atom(_sFirstAtom);
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(pConnection, 0, _window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    sync();
}

uint8_t XHarness::keycodeFor(const uint32_t &_iKeysym) const
{
    const xcb_setup_t *pSetup = xcb_get_setup(pConnection);
    const int iCount = pSetup->max_keycode - pSetup->min_keycode + 1;
    const Reply<xcb_get_keyboard_mapping_reply_t> pReply(xcb_get_keyboard_mapping_reply(
        pConnection, xcb_get_keyboard_mapping(pConnection, pSetup->min_keycode, iCount), nullptr));
    if (!pReply)
        return 0;
    const xcb_keysym_t *pKeysyms = xcb_get_keyboard_mapping_keysyms(pReply.get());
    const int iPerCode = pReply->keysyms_per_keycode;
    for (int i = 0; i < iCount * iPerCode; ++i)
        if (pKeysyms[i] == _iKeysym)
            return uint8_t(pSetup->min_keycode + i / iPerCode);
    return 0;
}

void XHarness::fakeInput(const uint8_t &_iType, const uint8_t &_iDetail, const QPoint &_position)
{
    xcb_test_fake_input(pConnection, _iType, _iDetail, XCB_CURRENT_TIME, rootWindow, _position.x(),
                        _position.y(), 0);
    sync();
}

void XHarness::pressKey(const uint32_t &_iKeysym)
{
    const uint8_t iKeycode = keycodeFor(_iKeysym);
    fakeInput(XCB_KEY_PRESS, iKeycode);
    fakeInput(XCB_KEY_RELEASE, iKeycode);
}

void XHarness::clickButton(const uint8_t &_iButton)
{
    fakeInput(XCB_BUTTON_PRESS, _iButton);
    fakeInput(XCB_BUTTON_RELEASE, _iButton);
}

void XHarness::movePointer(const QPoint &_position)
{
    fakeInput(XCB_MOTION_NOTIFY, 0, _position);
}
