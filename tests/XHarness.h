#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>

#include <xcb/xcb.h>

// The test's own X connection: plays the screen-saver launcher's part (host windows,
// input from the user, messages from the system) and looks at what the saver shows.
class XHarness
{
public:
    XHarness();
    ~XHarness();
    XHarness(const XHarness &) = delete;
    XHarness &operator=(const XHarness &) = delete;

    QSize screenSize() const;
    xcb_window_t root() const { return rootWindow; }

    xcb_window_t createHost(const QRect &_geometry);
    void destroyWindow(const xcb_window_t &_window);
    QList<xcb_window_t> children(const xcb_window_t &_parent) const;
    bool isViewable(const xcb_window_t &_window) const;
    // Geometry relative to the parent, or a null rectangle when the window is gone.
    QRect geometry(const xcb_window_t &_window) const;
    QByteArray windowName(const xcb_window_t &_window) const;
    // The viewable top-level window of a process (by _NET_WM_PID), or 0.
    xcb_window_t topLevelOf(const qint64 &_iPid) const;
    // The first viewable child of a window, or 0.
    xcb_window_t viewableChildOf(const xcb_window_t &_parent) const;
    bool rootHasProperty(const QByteArray &_sName) const;
    void sendClientMessage(const xcb_window_t &_window, const QByteArray &_sType,
                           const QByteArray &_sFirstAtom);

    // Input as a user makes it, through XTest.
    void pressKey(const uint32_t &_iKeysym);
    void clickButton(const uint8_t &_iButton);
    void movePointer(const QPoint &_position);

    xcb_atom_t atom(const QByteArray &_sName) const;

private:
    void sync() const;
    uint8_t keycodeFor(const uint32_t &_iKeysym) const;
    void fakeInput(const uint8_t &_iType, const uint8_t &_iDetail, const QPoint &_position = {});

    xcb_connection_t *pConnection = nullptr;
    xcb_window_t rootWindow = XCB_WINDOW_NONE;
    xcb_screen_t *pScreen = nullptr;
};
