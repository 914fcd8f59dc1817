/*
 * Looks up the windows of another process over an XCB connection and feeds the server synthetic
 * keys and clicks. The constructor checks the connection and XTEST, then loads the keyboard table
 * once; pressKey and typeText search that table through keyFor, so no key can be pressed while it
 * is empty. Input goes out through fakeInput and is followed by sync, so a call returns after the
 * server has handled it. Key events name no window: they go to the one with the input focus, which
 * focus sets.
 */
#include "XcbDriver.h"

#include <QElapsedTimer>
#include <QThread>

#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace
{

constexpr uint32_t kShiftKeySym = 0xffe1;

// XCB hands out replies allocated with malloc, so they must be released with free, not delete.
struct FreeDeleter {
    void operator()(void *_pReply) const { std::free(_pReply); }
};
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, FreeDeleter>;

} // namespace

XcbDriver::XcbDriver()
{
    if (!connection.isValid())
        return;
    // This data belongs to the connection's cache and must not be freed, hence the plain pointer.
    const xcb_query_extension_reply_t *pXTest =
        xcb_get_extension_data(connection.get(), &xcb_test_id);
    if (!pXTest || !pXTest->present)
        return;
    loadKeyboard();
    bValid = !vKeySyms.isEmpty();
}

void XcbDriver::loadKeyboard()
{
    const xcb_setup_t *pSetup = xcb_get_setup(connection.get());
    iMinKeyCode = pSetup->min_keycode;
    // Both ends of the range are valid codes: 8 to 255 gives 248.
    const uint8_t iCount = uint8_t(pSetup->max_keycode - pSetup->min_keycode + 1);
    ReplyPtr<xcb_get_keyboard_mapping_reply_t> pReply(xcb_get_keyboard_mapping_reply(
        connection.get(), xcb_get_keyboard_mapping(connection.get(), pSetup->min_keycode, iCount),
        nullptr));
    if (!pReply)
        return;
    iKeySymsPerCode = pReply->keysyms_per_keycode;
    const xcb_keysym_t *pKeySyms = xcb_get_keyboard_mapping_keysyms(pReply.get());
    const int iLength = xcb_get_keyboard_mapping_keysyms_length(pReply.get());
    // One flat table, iKeySymsPerCode entries for each key code in turn, copied because the reply
    // is freed on return.
    vKeySyms = QVector<uint32_t>(pKeySyms, pKeySyms + iLength);
}

xcb_window_t XcbDriver::waitForWindow(const qint64 &_iPid, const QByteArray &_sTitle,
                                      const int &_iTimeoutMs) const
{
    QElapsedTimer elapsed;
    elapsed.start();
    // The search runs before the time is checked, so even a timeout of 0 looks once.
    do {
        const xcb_window_t window = findWindow(_iPid, _sTitle);
        if (window != XCB_WINDOW_NONE)
            return window;
        QThread::msleep(50);
    } while (elapsed.elapsed() < _iTimeoutMs);
    return XCB_WINDOW_NONE;
}

xcb_window_t XcbDriver::findWindow(const qint64 &_iPid, const QByteArray &_sTitle) const
{
    // Only direct children of the root are searched; a window that a window manager has put inside
    // a frame is not among them.
    ReplyPtr<xcb_query_tree_reply_t> pTree(xcb_query_tree_reply(
        connection.get(), xcb_query_tree(connection.get(), connection.rootWindow()), nullptr));
    if (!pTree)
        return XCB_WINDOW_NONE;
    const xcb_atom_t pidAtom = connection.atom("_NET_WM_PID");
    const xcb_window_t *pChildren = xcb_query_tree_children(pTree.get());
    const int iCount = xcb_query_tree_children_length(pTree.get());
    for (int i = 0; i < iCount; ++i) {
        const xcb_window_t window = pChildren[i];
        const QByteArray pid = property(window, pidAtom);
        // The process id is one 32-bit value. A missing property or a failed request gives an
        // empty array, and the size check keeps that from being dereferenced.
        if (pid.size() != 4 || *reinterpret_cast<const uint32_t *>(pid.constData()) != _iPid)
            continue;
        if (!_sTitle.isEmpty() && property(window, XCB_ATOM_WM_NAME) != _sTitle)
            continue;
        if (isViewable(window))
            return window;
    }
    return XCB_WINDOW_NONE;
}

QByteArray XcbDriver::property(const xcb_window_t &_window, const xcb_atom_t &_property) const
{
    // The length counts 32-bit units, so at most 4096 bytes are fetched and a longer value is cut
    // off.
    ReplyPtr<xcb_get_property_reply_t> pReply(
        xcb_get_property_reply(connection.get(),
                               xcb_get_property(connection.get(), 0, _window, _property,
                                                XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr));
    if (!pReply)
        return QByteArray();
    return QByteArray(static_cast<const char *>(xcb_get_property_value(pReply.get())),
                      xcb_get_property_value_length(pReply.get()));
}

bool XcbDriver::isViewable(const xcb_window_t &_window) const
{
    ReplyPtr<xcb_get_window_attributes_reply_t> pReply(xcb_get_window_attributes_reply(
        connection.get(), xcb_get_window_attributes(connection.get(), _window), nullptr));
    return pReply && pReply->map_state == XCB_MAP_STATE_VIEWABLE;
}

QRect XcbDriver::geometry(const xcb_window_t &_window) const
{
    ReplyPtr<xcb_get_geometry_reply_t> pGeometry(xcb_get_geometry_reply(
        connection.get(), xcb_get_geometry(connection.get(), _window), nullptr));
    // A window's own geometry is relative to its parent, so its origin is translated to root
    // coordinates to get the place on screen.
    ReplyPtr<xcb_translate_coordinates_reply_t> pOrigin(xcb_translate_coordinates_reply(
        connection.get(),
        xcb_translate_coordinates(connection.get(), _window, connection.rootWindow(), 0, 0),
        nullptr));
    if (!pGeometry || !pOrigin)
        return QRect();
    return QRect(pOrigin->dst_x, pOrigin->dst_y, pGeometry->width, pGeometry->height);
}

void XcbDriver::focus(const xcb_window_t &_window) const
{
    xcb_set_input_focus(connection.get(), XCB_INPUT_FOCUS_POINTER_ROOT, _window, XCB_CURRENT_TIME);
    sync();
}

// Searches the first two symbols of each key code, plain and shifted. With iMinKeyCode 8 and 7
// symbols a code, a match at index 211 has i = 210 and iLevel 1: code 8 + 210 / 7 = 38, with
// Shift. The outputs are untouched when nothing matches.
bool XcbDriver::keyFor(const uint32_t &_iKeySym, xcb_keycode_t &_iKeyCode, bool &_bShift) const
{
    for (int i = 0; iKeySymsPerCode > 1 && i < vKeySyms.size(); i += iKeySymsPerCode) {
        for (int iLevel = 0; iLevel < 2; ++iLevel) {
            if (vKeySyms.at(i + iLevel) != _iKeySym)
                continue;
            _iKeyCode = xcb_keycode_t(iMinKeyCode + i / iKeySymsPerCode);
            _bShift = iLevel == 1;
            return true;
        }
    }
    return false;
}

bool XcbDriver::pressKey(const uint32_t &_iKeySym) const
{
    xcb_keycode_t iKey = 0;
    xcb_keycode_t iShiftKey = 0;
    bool bShift = false;
    bool bUnused = false;
    // Shift is looked up even for keys that don't need it, so a keyboard without it fails every
    // key before any event is sent.
    if (!keyFor(_iKeySym, iKey, bShift) || !keyFor(kShiftKeySym, iShiftKey, bUnused))
        return false;
    if (bShift)
        fakeInput(XCB_KEY_PRESS, iShiftKey);
    fakeInput(XCB_KEY_PRESS, iKey);
    fakeInput(XCB_KEY_RELEASE, iKey);
    if (bShift)
        fakeInput(XCB_KEY_RELEASE, iShiftKey);
    sync();
    return true;
}

bool XcbDriver::typeText(const QString &_sText) const
{
    // Stops at the first character that cannot be typed; those before it have already been sent.
    for (const QChar c : _sText) {
        // Printable Latin-1 characters are their own key symbols.
        if (c.unicode() < 0x20 || c.unicode() > 0xff || !pressKey(c.unicode()))
            return false;
    }
    return true;
}

void XcbDriver::clickButton(const int &_iButton) const
{
    fakeInput(XCB_BUTTON_PRESS, uint8_t(_iButton));
    fakeInput(XCB_BUTTON_RELEASE, uint8_t(_iButton));
    sync();
}

void XcbDriver::fakeInput(const uint8_t &_iType, const uint8_t &_iDetail) const
{
    // For XTEST the time is a delay in milliseconds, and XCB_CURRENT_TIME is 0: no delay.
    xcb_test_fake_input(connection.get(), _iType, _iDetail, XCB_CURRENT_TIME,
                        connection.rootWindow(), 0, 0, 0);
}

void XcbDriver::sync() const
{
    // The server handles a connection's requests in order, so waiting for any reply proves the
    // earlier ones were processed. The answer itself is discarded.
    std::free(xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()),
                                        nullptr));
}

QImage XcbDriver::grabScreen() const
{
    const QRect rect = geometry(connection.rootWindow());
    ReplyPtr<xcb_get_image_reply_t> pReply(xcb_get_image_reply(
        connection.get(),
        xcb_get_image(connection.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, connection.rootWindow(), 0, 0,
                      uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
        nullptr));
    // A 24-bit screen comes as 32 bits a pixel, blue first: Qt's RGB32 on little-endian.
    if (!pReply || pReply->depth != 24 ||
        xcb_get_image_data_length(pReply.get()) != rect.width() * rect.height() * 4)
        return QImage();
    // The image only wraps the reply's buffer, which is freed on return, so the pixels are copied
    // out.
    return QImage(xcb_get_image_data(pReply.get()), rect.width(), rect.height(),
                  QImage::Format_RGB32)
        .copy();
}
