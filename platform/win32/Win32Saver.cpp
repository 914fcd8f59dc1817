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
    SetParent(_child, _host);
    RECT client = {0, 0, 0, 0};
    GetClientRect(_host, &client);
    return client;
}

bool Win32Saver::isCloseMessage(const MSG *_pMessage)
{
    if (!_pMessage)
        return false;
    // A system command closes whatever it asks for: the control panel uses it to end the
    // preview, and a preview has nothing else to do with one.
    return _pMessage->message == WM_DESTROY || _pMessage->message == WM_SYSCOMMAND;
}
