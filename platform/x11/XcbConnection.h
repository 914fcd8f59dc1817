#pragma once

#include <xcb/xcb.h>

#include <QByteArray>
#include <QHash>

// A connection of our own to the X server, for requests that must not disturb Qt's
// connection (its error handling, its event queue). Atoms are interned once per connection.
class XcbConnection
{
public:
    // The program's one connection besides Qt's, opened on first use and closed at exit; invalid
    // when there was no X server to open it to.
    static XcbConnection &shared();

    XcbConnection();
    ~XcbConnection();
    XcbConnection(const XcbConnection &) = delete;
    XcbConnection &operator=(const XcbConnection &) = delete;

    bool isValid() const { return pConnection != nullptr; }
    xcb_connection_t *get() const { return pConnection; }
    // Waits for the answer to a request, so that everything sent before has reached the server.
    void roundTrip() const;
    xcb_window_t rootWindow() const;
    xcb_atom_t atom(const QByteArray &_sName) const;
    // The window's size, or false when it does not exist.
    bool windowSize(const xcb_window_t &_window, int &_iWidth, int &_iHeight) const;
    // Makes _window a child of _parent at its origin; true when it is that child afterwards.
    bool reparent(const xcb_window_t &_window, const xcb_window_t &_parent) const;

private:
    xcb_connection_t *pConnection = nullptr;
    int iScreen = 0;
    mutable QHash<QByteArray, xcb_atom_t> atoms;
};
