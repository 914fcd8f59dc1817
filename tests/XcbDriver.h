#pragma once

#include "platform/x11/XcbConnection.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QVector>

#include <xcb/xcb.h>

// Finds and drives the windows of another process on the test's X server, as a user would:
// keys and clicks go through the XTEST extension, pictures come from the screen.
class XcbDriver
{
public:
    XcbDriver();

    // Whether the server answers and offers XTEST.
    bool isValid() const { return bValid; }
    // A viewable top-level window of process _iPid, titled _sTitle unless that is empty;
    // waits up to _iTimeoutMs for it. XCB_WINDOW_NONE when none came.
    xcb_window_t waitForWindow(const qint64 &_iPid, const QByteArray &_sTitle,
                               const int &_iTimeoutMs) const;
    QRect geometry(const xcb_window_t &_window) const;
    void focus(const xcb_window_t &_window) const;
    // Presses and releases the key of _iKeySym (with Shift where the keyboard needs it).
    bool pressKey(const uint32_t &_iKeySym) const;
    // Types printable Latin-1 text; false when a character has no key.
    bool typeText(const QString &_sText) const;
    // Presses and releases mouse button _iButton where the pointer is.
    void clickButton(const int &_iButton) const;
    QImage grabScreen() const;

private:
    xcb_window_t findWindow(const qint64 &_iPid, const QByteArray &_sTitle) const;
    QByteArray property(const xcb_window_t &_window, const xcb_atom_t &_property) const;
    bool isViewable(const xcb_window_t &_window) const;
    void loadKeyboard();
    bool keyFor(const uint32_t &_iKeySym, xcb_keycode_t &_iKeyCode, bool &_bShift) const;
    void fakeInput(const uint8_t &_iType, const uint8_t &_iDetail) const;
    void sync() const;

    XcbConnection connection;
    bool bValid = false;
    int iMinKeyCode = 0;
    int iKeySymsPerCode = 0;
    QVector<uint32_t> vKeySyms;
};
