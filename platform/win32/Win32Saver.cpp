#include "Win32Saver.h"

// Results of these calls are ignored: a saver has nobody to report a failure to.

void Win32Saver::setScreenSaverRunning(const bool &_bRunning)
{
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, _bRunning ? 1 : 0, nullptr, 0);
}

bool Win32Saver::hostExists(const HWND &_host)
{
    return _host != nullptr && IsWindow(_host);
}

RECT Win32Saver::placeChild(const HWND &_child, const HWND &_host)
{
    // SetParent leaves the styles as they are: a top-level window must be made a child first,
    // or it keeps being placed and drawn as a window of its own.
    const LONG_PTR iStyle = GetWindowLongPtrW(_child, GWL_STYLE);
    SetWindowLongPtrW(_child, GWL_STYLE, (iStyle & ~LONG_PTR(WS_POPUP)) | WS_CHILD);
    SetParent(_child, _host);
    // Stays empty when the host is gone.
    RECT client = {0, 0, 0, 0};
    GetClientRect(_host, &client);
    return client;
}

bool Win32Saver::isChildOf(const HWND &_child, const HWND &_host)
{
    return _host != nullptr && GetParent(_child) == _host;
}

bool Win32Saver::isCloseMessage(const MSG *_pMessage)
{
    if (!_pMessage)
        return false;
    // Any system command counts, whatever it asks for: a preview inside a control panel has no
    // other use for one.
    return _pMessage->message == WM_DESTROY || _pMessage->message == WM_SYSCOMMAND;
}
