#pragma once

#include <windows.h>

// The Win32 calls behind the saver's platform services. Free of Qt, so that they build and
// can be tried on their own.
class Win32Saver
{
public:
    // Tells Windows whether a screen saver is running.
    static void setScreenSaverRunning(const bool &_bRunning);
    // Whether _host names an existing window.
    static bool hostExists(const HWND &_host);
    // Makes _child a child of _host and answers the host's client rectangle, which the caller
    // gives to the child (through its toolkit, so that the toolkit knows the geometry).
    static RECT placeChild(const HWND &_child, const HWND &_host);
    // Whether _child is a child window of _host now.
    static bool isChildOf(const HWND &_child, const HWND &_host);
    // Whether the message means that the window is going away or that the system asks it to
    // close: its destruction, or any system command.
    static bool isCloseMessage(const MSG *_pMessage);
};
