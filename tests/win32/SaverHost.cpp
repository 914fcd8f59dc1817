// The parts of Windows that start and watch a screen saver, for the tests that run the Windows
// "Pavona.scr" under Wine: another process that asks for the saver-running state, and the
// display control panel's preview window that hosts "Pavona.scr /p <handle>".
//
//   SaverHost.exe running      prints "running 0" or "running 1"
//   SaverHost.exe preview SCR  opens a host window, starts "SCR /p <handle>", prints
//                              "host <handle> <x> <y> <width> <height>" (its client area on the
//                              screen), then answers commands from standard input, one a line:
//       child       "child <x> <y> <width> <height>" of the host's child in client
//                   coordinates, or "child none"
//       destroy     destroys the host window, as the control panel does when it closes
//       syscommand  sends WM_SYSCOMMAND to the preview's window
//       input       sends a key press and a click to the preview's window
//       wait MS     "exit <code>" once the saver has ended within MS milliseconds, else
//                   "running"
// Unknown commands and failures print "error <what>".

#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace
{

constexpr UINT kCommandMessage = WM_APP + 1;
constexpr int kHostWidth = 320;
constexpr int kHostHeight = 240;

void answer(const std::string &_sLine)
{
    std::printf("%s\n", _sLine.c_str());
    std::fflush(stdout);
}

int printSaverState()
{
    BOOL bRunning = FALSE;
    if (!SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &bRunning, 0)) {
        answer("error SPI_GETSCREENSAVERRUNNING failed");
        return 1;
    }
    answer(std::string("running ") + (bRunning ? "1" : "0"));
    return 0;
}

// Hands each line of standard input to the message loop of the thread that owns the host.
DWORD WINAPI readCommands(void *_pThreadId)
{
    const DWORD iThread = *static_cast<DWORD *>(_pThreadId);
    std::string sLine;
    while (std::getline(std::cin, sLine))
        PostThreadMessageW(iThread, kCommandMessage, 0, LPARAM(new std::string(sLine)));
    PostThreadMessageW(iThread, WM_QUIT, 0, 0);
    return 0;
}

class PreviewHost
{
public:
    explicit PreviewHost(const std::wstring &_sSaver) : sSaver(_sSaver) {}
    ~PreviewHost()
    {
        if (process.hProcess) {
            // A saver still running when the test gives up must not outlive it.
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(process.hProcess, 99);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
        }
    }
    PreviewHost(const PreviewHost &) = delete;
    PreviewHost &operator=(const PreviewHost &) = delete;

    bool open()
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = HBRUSH(GetStockObject(GRAY_BRUSH));
        windowClass.lpszClassName = L"PavonaTestPreviewHost";
        RegisterClassW(&windowClass);
        RECT frame = {0, 0, kHostWidth, kHostHeight};
        const DWORD iStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
        AdjustWindowRect(&frame, iStyle, FALSE);
        host = CreateWindowW(windowClass.lpszClassName, L"Preview host", iStyle, 40, 30,
                             frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                             windowClass.hInstance, nullptr);
        if (!host)
            return false;
        ShowWindow(host, SW_SHOWNORMAL);
        UpdateWindow(host);
        return startSaver();
    }

    void printHost() const
    {
        POINT origin = {0, 0};
        ClientToScreen(host, &origin);
        RECT client = {};
        GetClientRect(host, &client);
        answer("host " + std::to_string(reinterpret_cast<ULONG_PTR>(host)) + " " +
               std::to_string(origin.x) + " " + std::to_string(origin.y) + " " +
               std::to_string(client.right) + " " + std::to_string(client.bottom));
    }

    // Runs the commands until standard input ends.
    int run()
    {
        DWORD iThread = GetCurrentThreadId();
        HANDLE reader = CreateThread(nullptr, 0, readCommands, &iThread, 0, nullptr);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0)
            dispatch(message);
        CloseHandle(reader);
        return 0;
    }

private:
    bool startSaver()
    {
        std::wstring sCommand =
            L"\"" + sSaver + L"\" /p " + std::to_wstring(reinterpret_cast<ULONG_PTR>(host));
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        return CreateProcessW(sSaver.c_str(), &sCommand[0], nullptr, nullptr, FALSE, 0, nullptr,
                              nullptr, &startup, &process);
    }

    void dispatch(const MSG &_message)
    {
        if (_message.message != kCommandMessage) {
            TranslateMessage(&_message);
            DispatchMessageW(&_message);
            return;
        }
        const std::string *pLine = reinterpret_cast<const std::string *>(_message.lParam);
        command(*pLine);
        delete pLine;
    }

    HWND preview() const { return IsWindow(host) ? GetWindow(host, GW_CHILD) : nullptr; }

    void command(const std::string &_sLine)
    {
        const HWND child = preview();
        if (_sLine == "child") {
            printChild(child);
        } else if (_sLine == "destroy") {
            DestroyWindow(host);
        } else if (_sLine == "syscommand") {
            PostMessageW(child, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
        } else if (_sLine == "input") {
            PostMessageW(child, WM_KEYDOWN, 'A', 0x1e0001);
            PostMessageW(child, WM_KEYUP, 'A', 0xc01e0001);
            PostMessageW(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
            PostMessageW(child, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        } else if (_sLine.rfind("wait ", 0) == 0) {
            waitForSaver(std::stoi(_sLine.substr(5)));
        } else {
            answer("error unknown command " + _sLine);
        }
    }

    void printChild(const HWND &_child) const
    {
        if (!_child) {
            answer("child none");
            return;
        }
        RECT frame = {};
        GetWindowRect(_child, &frame);
        MapWindowPoints(HWND_DESKTOP, host, reinterpret_cast<POINT *>(&frame), 2);
        answer("child " + std::to_string(frame.left) + " " + std::to_string(frame.top) + " " +
               std::to_string(frame.right - frame.left) + " " +
               std::to_string(frame.bottom - frame.top));
    }

    // Keeps the host's messages flowing while it waits: the preview is its child. The end of
    // standard input, should it come meanwhile, is passed on to run() afterwards.
    void waitForSaver(const int &_iMilliseconds)
    {
        bool bQuit = false;
        answer(waitForExitOrTimeout(_iMilliseconds, bQuit));
        if (bQuit)
            PostQuitMessage(0);
    }

    std::string waitForExitOrTimeout(const int &_iMilliseconds, bool &_bQuit)
    {
        const ULONGLONG iEnd = GetTickCount64() + ULONGLONG(_iMilliseconds);
        for (;;) {
            const ULONGLONG iNow = GetTickCount64();
            const DWORD iLeft = iNow < iEnd ? DWORD(iEnd - iNow) : 0;
            const DWORD iResult =
                MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, iLeft, QS_ALLINPUT);
            if (iResult == WAIT_OBJECT_0) {
                DWORD iCode = 0;
                GetExitCodeProcess(process.hProcess, &iCode);
                return "exit " + std::to_string(iCode);
            }
            if (iResult == WAIT_TIMEOUT)
                return "running";
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT)
                    _bQuit = true;
                else
                    dispatch(message);
            }
        }
    }

    std::wstring sSaver;
    HWND host = nullptr;
    PROCESS_INFORMATION process = {};
};

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const std::wstring sMode = argc >= 2 ? argv[1] : L"";
    if (sMode == L"running")
        return printSaverState();
    if (sMode != L"preview" || argc < 3) {
        answer("error usage: SaverHost.exe running | preview SCR");
        return 2;
    }
    PreviewHost host(argv[2]);
    if (!host.open()) {
        answer("error the host window or the saver could not be started");
        return 1;
    }
    host.printHost();
    return host.run();
}
