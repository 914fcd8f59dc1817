#pragma once

#include "platform/x11/XcbConnection.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRect>
#include <QRgb>
#include <QVector>

#include <xcb/xcb.h>

// The test's own X connection: plays the screen-saver launcher's part (host windows,
// input from the user, messages from the system) and looks at what the saver shows.
class XHarness
{
public:
    XHarness();

    // Whether the server answers and offers XTEST.
    bool isValid() const { return bValid; }
    QSize screenSize() const;

    // A mapped window on this connection's screen, white unless another 24-bit colour is given.
    xcb_window_t createHost(const QRect &_geometry, const QRgb &_iColour = 0xffffff);
    // A mapped window that takes input but shows nothing and can hold no drawn child.
    xcb_window_t createInputOnly(const QRect &_geometry);
    void destroyWindow(const xcb_window_t &_window);
    void resizeWindow(const xcb_window_t &_window, const QSize &_size);
    void moveWindow(const xcb_window_t &_window, const QPoint &_position);
    QList<xcb_window_t> children(const xcb_window_t &_parent) const;
    bool isViewable(const xcb_window_t &_window) const;
    // Geometry relative to the parent, or a null rectangle when the window is gone.
    QRect geometry(const xcb_window_t &_window) const;
    QByteArray windowName(const xcb_window_t &_window) const;
    // The viewable top-level window of a process (by _NET_WM_PID), titled _sTitle unless
    // that is empty; XCB_WINDOW_NONE when there is none.
    xcb_window_t topLevelOf(const qint64 &_iPid, const QByteArray &_sTitle = QByteArray()) const;
    // Every viewable top-level window titled _sTitle on this X screen.
    QList<xcb_window_t> topLevelsNamed(const QByteArray &_sTitle) const;
    // Every viewable top-level window of a process on this X screen.
    QList<xcb_window_t> topLevelsOf(const qint64 &_iPid) const;
    // The first viewable child of a window, or XCB_WINDOW_NONE.
    xcb_window_t viewableChildOf(const xcb_window_t &_parent) const;
    bool rootHasProperty(const QByteArray &_sName) const;
    void sendClientMessage(const xcb_window_t &_window, const QByteArray &_sType,
                           const QByteArray &_sFirstAtom);
    // The whole screen, or the part of it given.
    QImage grabScreen(const QRect &_area = QRect()) const;

    // Input as a user gives it, through XTest.
    void focus(const xcb_window_t &_window);
    // Presses and releases the key of _iKeySym, with Shift where the keyboard needs it.
    bool pressKey(const uint32_t &_iKeySym);
    // The same with the key of _iModifierKeySym held down, as Alt+S or Control+Q.
    bool pressKeyWith(const uint32_t &_iModifierKeySym, const uint32_t &_iKeySym);
    // Types printable Latin-1 text; false when a character has no key.
    bool typeText(const QString &_sText);
    void clickButton(const uint8_t &_iButton);
    // Onto this connection's X screen, from whichever X screen the pointer is on.
    void movePointer(const QPoint &_position);

private:
    const xcb_screen_t *screen() const;
    QByteArray property(const xcb_window_t &_window, const xcb_atom_t &_property) const;
    void loadKeyboard();
    bool keyFor(const uint32_t &_iKeySym, xcb_keycode_t &_iKeyCode, bool &_bShift) const;
    void fakeInput(const uint8_t &_iType, const uint8_t &_iDetail, const QPoint &_position = {});
    void sync() const;

    XcbConnection connection;
    bool bValid = false;
    int iMinKeyCode = 0;
    int iKeySymsPerCode = 0;
    QVector<uint32_t> vecKeySyms;
};
