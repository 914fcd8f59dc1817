/*
 * Plays the user and the window manager's observer on an X display through an xcb connection of
 * its own: it makes and changes windows, sends fake keys, buttons and motion through XTest, and
 * reads back the window tree, properties and pixels. The constructor must find XTest and load the
 * keyboard mapping before keys can be sent, since key presses are looked up in that table. Methods
 * that change something end in sync(), while queries wait for their reply and turn a failed one
 * into an empty result.
 */
#include "XHarness.h"

#include "platform/x11/XcbReply.h"

#include <xcb/xtest.h>

namespace
{

constexpr uint32_t kShiftKeySym = 0xffe1;

} // namespace

XHarness::XHarness()
{
    if (!connection.isValid())
        return;
    // This reply is cached by xcb and belongs to the connection, so it is held as a plain pointer
    // and must not be freed.
    const xcb_query_extension_reply_t *pXTest =
        xcb_get_extension_data(connection.get(), &xcb_test_id);
    if (!pXTest || !pXTest->present)
        return;
    loadKeyboard();
    // The harness counts as valid only with a keyboard mapping, as loadKeyboard() leaves the table
    // empty when the server does not answer.
    bValid = !vecKeySyms.isEmpty();
}

void XHarness::sync() const
{
    // xcb buffers requests that have no reply, so methods that send them finish here before a test
    // looks at the result.
    connection.roundTrip();
}

QSize XHarness::screenSize() const
{
    // Asked from the server each time, because the size in the connection's setup data stays as it
    // was at connect. Without a reply the size is 0 x 0.
    return geometry(connection.rootWindow()).size();
}

const xcb_screen_t *XHarness::screen() const
{
    // Each X screen has visuals of its own; a window takes those of its root's screen.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // Stopping at the last screen instead of running past it keeps it.data valid even when no root
    // matches.
    while (it.rem > 1 && it.data->root != connection.rootWindow())
        xcb_screen_next(&it);
    return it.data;
}

xcb_window_t XHarness::createHost(const QRect &_geometry, const QRgb &_iColour)
{
    xcb_connection_t *pConnection = connection.get();
    const xcb_screen_t *pScreen = screen();
    // The id is chosen on this side, so creating and mapping need no reply in between.
    const xcb_window_t window = xcb_generate_id(pConnection);
    // On a 24-bit true-colour screen a pixel value is its red, green and blue bytes.
    const uint32_t values[] = {_iColour & 0xffffff};
    // Depth is copied from the root, so the visual has to be the one of the same screen's root.
    // The server paints the background pixel itself: a colour 0xffff8000 loses its alpha and fills
    // the window with 0xff8000.
    xcb_create_window(pConnection, XCB_COPY_FROM_PARENT, window, connection.rootWindow(),
                      int16_t(_geometry.x()), int16_t(_geometry.y()), uint16_t(_geometry.width()),
                      uint16_t(_geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      pScreen->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_map_window(pConnection, window);
    sync();
    return window;
}

xcb_window_t XHarness::createInputOnly(const QRect &_geometry)
{
    xcb_connection_t *pConnection = connection.get();
    const xcb_window_t window = xcb_generate_id(pConnection);
    // X requires depth 0 and no border for an input-only window. It takes events but has no
    // pixels, so it never shows in grabScreen().
    xcb_create_window(pConnection, 0, window, connection.rootWindow(), int16_t(_geometry.x()),
                      int16_t(_geometry.y()), uint16_t(_geometry.width()),
                      uint16_t(_geometry.height()), 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(pConnection, window);
    sync();
    return window;
}

void XHarness::destroyWindow(const xcb_window_t &_window)
{
    xcb_destroy_window(connection.get(), _window);
    sync();
}

void XHarness::resizeWindow(const xcb_window_t &_window, const QSize &_size)
{
    // Values must stand in the order of their mask bits, width before height. X refuses a width or
    // height of 0.
    const uint32_t values[] = {uint32_t(_size.width()), uint32_t(_size.height())};
    xcb_configure_window(connection.get(), _window,
                         XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    sync();
}

void XHarness::moveWindow(const xcb_window_t &_window, const QPoint &_position)
{
    // Positions are relative to the parent and may be negative: -10 travels as 0xfffffff6, which
    // the server reads back as -10.
    const uint32_t values[] = {uint32_t(_position.x()), uint32_t(_position.y())};
    xcb_configure_window(connection.get(), _window, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         values);
    sync();
}

QList<xcb_window_t> XHarness::children(const xcb_window_t &_parent) const
{
    QList<xcb_window_t> listChildren;
    const XcbReply<xcb_query_tree_reply_t> pReply(
        xcb_query_tree_reply(connection.get(), xcb_query_tree(connection.get(), _parent), nullptr));
    if (!pReply)
        return listChildren;
    // The array lies inside the reply, so the ids are copied out while it lives. X lists children
    // from the bottom of the stack to the top, and callers that take the first match get the
    // lowest window.
    const xcb_window_t *pChildren = xcb_query_tree_children(pReply.get());
    for (int i = 0; i < xcb_query_tree_children_length(pReply.get()); ++i)
        listChildren.append(pChildren[i]);
    return listChildren;
}

bool XHarness::isViewable(const xcb_window_t &_window) const
{
    const XcbReply<xcb_get_window_attributes_reply_t> pReply(xcb_get_window_attributes_reply(
        connection.get(), xcb_get_window_attributes(connection.get(), _window), nullptr));
    // Viewable means that the window and all its ancestors are mapped; a mapped window in an
    // unmapped parent does not count. A window that has gone in the meantime gives no reply and so
    // false.
    return pReply && pReply->map_state == XCB_MAP_STATE_VIEWABLE;
}

QRect XHarness::geometry(const xcb_window_t &_window) const
{
    const XcbReply<xcb_get_geometry_reply_t> pReply(xcb_get_geometry_reply(
        connection.get(), xcb_get_geometry(connection.get(), _window), nullptr));
    // The position is relative to the parent, so it is a screen position only for children of the
    // root.
    return pReply ? QRect(pReply->x, pReply->y, pReply->width, pReply->height) : QRect();
}

QByteArray XHarness::property(const xcb_window_t &_window, const xcb_atom_t &_property) const
{
    // The length is counted in 32-bit units: 1024 reads at most 4096 bytes, and a longer value is
    // cut there. Type NONE in the reply means that the window lacks the property.
    const XcbReply<xcb_get_property_reply_t> pReply(
        xcb_get_property_reply(connection.get(),
                               xcb_get_property(connection.get(), 0, _window, _property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr));
    if (!pReply || pReply->type == XCB_ATOM_NONE)
        return QByteArray();
    return QByteArray(static_cast<const char *>(xcb_get_property_value(pReply.get())),
                      xcb_get_property_value_length(pReply.get()));
}

QByteArray XHarness::windowName(const xcb_window_t &_window) const
{
    return property(_window, connection.atom("_NET_WM_NAME"));
}

xcb_window_t XHarness::topLevelOf(const qint64 &_iPid, const QByteArray &_sTitle) const
{
    // An empty title accepts any window of the process; otherwise the name must match byte for
    // byte.
    for (const xcb_window_t window : topLevelsOf(_iPid))
        if (_sTitle.isEmpty() || windowName(window) == _sTitle)
            return window;
    return XCB_WINDOW_NONE;
}

QList<xcb_window_t> XHarness::topLevelsOf(const qint64 &_iPid) const
{
    QList<xcb_window_t> listWindows;
    const xcb_atom_t pidAtom = connection.atom("_NET_WM_PID");
    // Only direct children of the root are looked at, so a window that a window manager has put
    // into a frame of its own is not found.
    for (const xcb_window_t window : children(connection.rootWindow())) {
        const QByteArray sPid = property(window, pidAtom);
        // The size is checked before the bytes are read as a number, since a window without the
        // property gives an empty array. Values of format 32 arrive in this machine's byte order.
        if (sPid.size() == 4 && *reinterpret_cast<const uint32_t *>(sPid.constData()) == _iPid &&
            isViewable(window))
            listWindows << window;
    }
    return listWindows;
}

QList<xcb_window_t> XHarness::topLevelsNamed(const QByteArray &_sTitle) const
{
    QList<xcb_window_t> listWindows;
    for (const xcb_window_t window : children(connection.rootWindow()))
        if (isViewable(window) && windowName(window) == _sTitle)
            listWindows << window;
    return listWindows;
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
    // One unit is enough, as the type alone tells whether the property exists; an empty one counts
    // too.
    const XcbReply<xcb_get_property_reply_t> pReply(xcb_get_property_reply(
        connection.get(),
        xcb_get_property(connection.get(), 0, connection.rootWindow(), connection.atom(_sName),
                         XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
        nullptr));
    return pReply && pReply->type != XCB_ATOM_NONE;
}

void XHarness::sendClientMessage(const xcb_window_t &_window, const QByteArray &_sType,
                                 const QByteArray &_sFirstAtom)
{
    // Laid out as WM_PROTOCOLS messages are, with the protocol's atom first and a time second:
    // type "WM_PROTOCOLS" with "WM_DELETE_WINDOW" asks a window to close. The remaining data stays
    // zero.
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = _window;
    event.type = connection.atom(_sType);
    event.data.data32[0] = connection.atom(_sFirstAtom);
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the event goes to the client that created the window, whatever
    // events it has selected.
    xcb_send_event(connection.get(), 0, _window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
    sync();
}

QImage XHarness::grabScreen(const QRect &_area) const
{
    const QRect area = _area.isNull() ? QRect(QPoint(0, 0), screenSize()) : _area;
    // An image of the root includes the windows visible on it. An area that reaches beyond the
    // screen is an error in X and ends as a null image.
    const XcbReply<xcb_get_image_reply_t> pReply(xcb_get_image_reply(
        connection.get(),
        xcb_get_image(connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, connection.rootWindow(),
                      int16_t(area.x()), int16_t(area.y()), uint16_t(area.width()),
                      uint16_t(area.height()), ~0u),
        nullptr));
    // A 24-bit screen comes as 32 bits a pixel, blue first: Qt's RGB32 on little-endian.
    if (!pReply || pReply->depth != 24 ||
        xcb_get_image_data_length(pReply.get()) != area.width() * area.height() * 4)
        return QImage();
    // This QImage only wraps the reply's bytes; copy() gives the caller pixels that outlive the
    // reply.
    return QImage(xcb_get_image_data(pReply.get()), area.width(), area.height(),
                  QImage::Format_RGB32)
        .copy();
}

void XHarness::loadKeyboard()
{
    const xcb_setup_t *pSetup = xcb_get_setup(connection.get());
    iMinKeyCode = pSetup->min_keycode;
    // Both ends are included: key codes 8 to 255 make 248, which fits since X has no key code
    // below 8.
    const uint8_t iCount = uint8_t(pSetup->max_keycode - pSetup->min_keycode + 1);
    const XcbReply<xcb_get_keyboard_mapping_reply_t> pReply(xcb_get_keyboard_mapping_reply(
        connection.get(), xcb_get_keyboard_mapping(connection.get(), pSetup->min_keycode, iCount),
        nullptr));
    if (!pReply)
        return;
    iKeySymsPerCode = pReply->keysyms_per_keycode;
    const xcb_keysym_t *pKeySyms = xcb_get_keyboard_mapping_keysyms(pReply.get());
    const int iLength = xcb_get_keyboard_mapping_keysyms_length(pReply.get());
    // A flat table with iKeySymsPerCode entries for each key code, starting at iMinKeyCode. It is
    // read once, so a later change of the keyboard mapping goes unnoticed.
    vecKeySyms = QVector<uint32_t>(pKeySyms, pKeySyms + iLength);
}

bool XHarness::keyFor(const uint32_t &_iKeySym, xcb_keycode_t &_iKeyCode, bool &_bShift) const
{
    // Only the first two entries of a key are searched, plain and shifted, hence the need for at
    // least two per code. With 7 per code and a lowest code of 8, a match at index 211 lies in the
    // row at i = 210: key code 8 + 30 = 38, with Shift. The lowest key code wins, and the outputs
    // stay untouched when nothing matches.
    for (int i = 0; iKeySymsPerCode > 1 && i < vecKeySyms.size(); i += iKeySymsPerCode) {
        for (int iLevel = 0; iLevel < 2; ++iLevel) {
            if (vecKeySyms.at(i + iLevel) != _iKeySym)
                continue;
            _iKeyCode = xcb_keycode_t(iMinKeyCode + i / iKeySymsPerCode);
            _bShift = iLevel == 1;
            return true;
        }
    }
    return false;
}

void XHarness::focus(const xcb_window_t &_window)
{
    // If the window goes away, the focus falls back to whatever lies under the pointer instead of
    // to nothing. X accepts only a viewable window here.
    xcb_set_input_focus(connection.get(), XCB_INPUT_FOCUS_POINTER_ROOT, _window, XCB_CURRENT_TIME);
    sync();
}

bool XHarness::pressKey(const uint32_t &_iKeySym)
{
    xcb_keycode_t iKey = 0;
    xcb_keycode_t iShiftKey = 0;
    bool bShift = false;
    bool bUnused = false;
    // Both keys are looked up before anything is sent, so a failure leaves no key half pressed.
    // Shift must exist even for symbols that do not need it.
    if (!keyFor(_iKeySym, iKey, bShift) || !keyFor(kShiftKeySym, iShiftKey, bUnused))
        return false;
    // Shift encloses the key: "A" is Shift down, key down, key up, Shift up.
    if (bShift)
        fakeInput(XCB_KEY_PRESS, iShiftKey);
    fakeInput(XCB_KEY_PRESS, iKey);
    fakeInput(XCB_KEY_RELEASE, iKey);
    if (bShift)
        fakeInput(XCB_KEY_RELEASE, iShiftKey);
    sync();
    return true;
}

bool XHarness::pressKeyWith(const uint32_t &_iModifierKeySym, const uint32_t &_iKeySym)
{
    xcb_keycode_t iModifierKey = 0;
    bool bUnused = false;
    if (!keyFor(_iModifierKeySym, iModifierKey, bUnused))
        return false;
    fakeInput(XCB_KEY_PRESS, iModifierKey);
    const bool bPressed = pressKey(_iKeySym);
    // Released even when pressKey() fails, or the modifier would stay down on the server for all
    // later input. pressKey() has synced before this release, so another sync follows.
    fakeInput(XCB_KEY_RELEASE, iModifierKey);
    sync();
    return bPressed;
}

bool XHarness::typeText(const QString &_sText)
{
    // Stops at the first character that the keyboard cannot give, such as a line break; those
    // before it have already been typed.
    for (const QChar c : _sText) {
        // Printable Latin-1 characters are their own key symbols.
        if (c.unicode() < 0x20 || c.unicode() > 0xff || !pressKey(c.unicode()))
            return false;
    }
    return true;
}

void XHarness::clickButton(const uint8_t &_iButton)
{
    // The click lands wherever the pointer is, so movePointer() comes first.
    fakeInput(XCB_BUTTON_PRESS, _iButton);
    fakeInput(XCB_BUTTON_RELEASE, _iButton);
    sync();
}

void XHarness::movePointer(const QPoint &_position)
{
    const XcbReply<xcb_query_pointer_reply_t> pPointer(xcb_query_pointer_reply(
        connection.get(), xcb_query_pointer(connection.get(), connection.rootWindow()), nullptr));
    // XTest moves the pointer only within the X screen it is on; Xvfb has no edge from one
    // X screen to the next, so the pointer jumps there as a user's would cross.
    if (pPointer && !pPointer->same_screen)
        xcb_warp_pointer(connection.get(), XCB_WINDOW_NONE, connection.rootWindow(), 0, 0, 0, 0,
                         int16_t(_position.x()), int16_t(_position.y()));
    else
        fakeInput(XCB_MOTION_NOTIFY, 0, _position);
    sync();
}

void XHarness::fakeInput(const uint8_t &_iType, const uint8_t &_iDetail, const QPoint &_position)
{
    // The position matters for motion only, and the time value asks for no delay. Nothing is
    // synced here, so callers can send a whole sequence and sync once.
    xcb_test_fake_input(connection.get(), _iType, _iDetail, XCB_CURRENT_TIME,
                        connection.rootWindow(), int16_t(_position.x()), int16_t(_position.y()), 0);
}
