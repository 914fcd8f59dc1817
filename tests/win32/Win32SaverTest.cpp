// Tries the Win32 side of the saver's platform layer on real windows: built with MinGW-w64,
// run under Wine on an X display. One line per case; the exit code is non-zero on a failure.

#include "platform/win32/Win32Saver.h"
#include "CheckReport.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// ---- SystemParametersInfoW, recorded on its way to the real one -------------------------

struct SpiCall {
    // The arguments are kept in the order of the real function. pData is only the pointer, so what
    // it points to is not recorded.
    UINT iAction;
    UINT iParameter;
    PVOID pData;
    UINT iFlags;
};

using SpiFunction = BOOL(WINAPI *)(UINT, UINT, PVOID, UINT);

// A global, since recordingSpi must have the exact signature of the system function and has no
// room for a context. testSaverState empties it before each case.
std::vector<SpiCall> vSpiCalls;
// Null until a SpiRecorder finds the import entry. recordingSpi and testSaverState call through it
// without a check, so neither may run unless the recorder is active.
SpiFunction pRealSpi = nullptr;

BOOL WINAPI recordingSpi(UINT _iAction, UINT _iParameter, PVOID _pData, UINT _iFlags)
{
    // Recorded before the call is passed on, so a call the system refuses is listed too.
    vSpiCalls.push_back({_iAction, _iParameter, _pData, _iFlags});
    return pRealSpi(_iAction, _iParameter, _pData, _iFlags);
}

// The entry of this program's import table through which its calls of the named user32
// function go, or null.
ULONG_PTR *userImportEntry(const char *_sFunction)
{
    // The module handle is the address at which the program is loaded. The offsets in its headers
    // and import tables count from there, hence the repeated pBase + offset.
    auto *pBase = reinterpret_cast<BYTE *>(GetModuleHandleW(nullptr));
    const auto *pDos = reinterpret_cast<const IMAGE_DOS_HEADER *>(pBase);
    const auto *pNt = reinterpret_cast<const IMAGE_NT_HEADERS *>(pBase + pDos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &imports =
        pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    auto *pImport =
        reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(pBase + imports.VirtualAddress);
    // The descriptors carry no count here; a zeroed one, whose Name is 0, ends the list.
    for (; pImport->Name; ++pImport) {
        // The case of a DLL's name in the import table depends on the import library, so
        // "USER32.dll" has to match as well.
        if (_stricmp(reinterpret_cast<const char *>(pBase + pImport->Name), "user32.dll") != 0)
            continue;
        // Two parallel arrays describe the imports. OriginalFirstThunk still leads to the names,
        // while the loader has overwritten FirstThunk with the functions' addresses. Both pointers
        // must advance together, so that the name found belongs to the entry returned.
        auto *pNames =
            reinterpret_cast<const IMAGE_THUNK_DATA *>(pBase + pImport->OriginalFirstThunk);
        auto *pEntries = reinterpret_cast<IMAGE_THUNK_DATA *>(pBase + pImport->FirstThunk);
        for (; pNames->u1.AddressOfData; ++pNames, ++pEntries) {
            // A function imported by number has no name, and its value is not an offset that could
            // be followed.
            if (IMAGE_SNAP_BY_ORDINAL(pNames->u1.Ordinal))
                continue;
            const auto *pByName =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(pBase + pNames->u1.AddressOfData);
            // The address of the slot is returned, not the function in it, because SpiRecorder has
            // to overwrite the slot.
            if (std::strcmp(reinterpret_cast<const char *>(pByName->Name), _sFunction) == 0)
                return &pEntries->u1.Function;
        }
    }
    return nullptr;
}

void writeEntry(ULONG_PTR *_pEntry, const ULONG_PTR &_iValue)
{
    // The page that holds the import table may be read-only once the program is loaded, and a
    // plain write would then crash. It is made writable for this one store only.
    DWORD iOld = 0;
    VirtualProtect(_pEntry, sizeof *_pEntry, PAGE_READWRITE, &iOld);
    *_pEntry = _iValue;
    // Puts the former protection back. VirtualProtect fails without a place for the old value, so
    // iOld serves for both; its value is passed before the call overwrites it.
    VirtualProtect(_pEntry, sizeof *_pEntry, iOld, &iOld);
}

// Sends this program's SystemParametersInfoW calls through recordingSpi while it lives.
class SpiRecorder
{
public:
    SpiRecorder() : pEntry(userImportEntry("SystemParametersInfoW"))
    {
        if (!pEntry)
            return;
        // The real address must be saved before the entry is replaced. Read afterwards, it would
        // be recordingSpi itself, which would then call itself without end.
        pRealSpi = reinterpret_cast<SpiFunction>(*pEntry);
        writeEntry(pEntry, reinterpret_cast<ULONG_PTR>(&recordingSpi));
    }
    // Restores the entry, so later calls go straight to the system again. pRealSpi keeps its
    // value.
    ~SpiRecorder()
    {
        if (pEntry)
            writeEntry(pEntry, reinterpret_cast<ULONG_PTR>(pRealSpi));
    }
    // A copy's destructor would restore the entry while the first recorder is still meant to be
    // recording.
    SpiRecorder(const SpiRecorder &) = delete;
    SpiRecorder &operator=(const SpiRecorder &) = delete;
    bool isActive() const { return pEntry != nullptr; }

private:
    ULONG_PTR *pEntry;
};

std::string describe(const std::vector<SpiCall> &_vCalls)
{
    std::string sText = std::to_string(_vCalls.size()) + " call(s)";
    for (const SpiCall &call : _vCalls) {
        char sCall[96];
        // Three numbers of up to 10 digits, a pointer of up to 18 characters and 9 characters of
        // punctuation make 57, so 96 bytes hold the longest call.
        std::snprintf(sCall, sizeof sCall, " (%u, %u, %p, %u)", call.iAction, call.iParameter,
                      call.pData, call.iFlags);
        sText += sCall;
    }
    return sText;
}

void testSaverState(CheckReport &_report)
{
    const SpiRecorder recorder;
    _report.check("saverState/recorder", recorder.isActive(),
                  "SystemParametersInfoW is not in the import table");
    // Without the recorder pRealSpi is null, and the query further down calls through it.
    if (!recorder.isActive())
        return;
    // Each value is asked for twice in alternation, so setting and clearing are both tried from
    // the opposite state. The last case clears, so the run does not end on a request to set the
    // state.
    const struct {
        const char *sName;
        bool bRunning;
    } vCases[] = {{"set", true}, {"clear", false}, {"setAgain", true}, {"clearAgain", false}};
    for (const auto &testCase : vCases) {
        const std::string sName = std::string("saverState/") + testCase.sName;
        vSpiCalls.clear();
        Win32Saver::setScreenSaverRunning(testCase.bRunning);
        const UINT iExpected = testCase.bRunning ? 1 : 0;
        // The size is tested first, so element 0 is read only when it exists. For "set" the one
        // accepted call is (97, 1, null, 0), for "clear" (97, 0, null, 0).
        const bool bExact = vSpiCalls.size() == 1 && vSpiCalls[0].iAction == 97 &&
                            vSpiCalls[0].iParameter == iExpected && vSpiCalls[0].pData == nullptr &&
                            vSpiCalls[0].iFlags == 0;
        _report.check(sName + "/arguments", bExact,
                      "expected one call (97, " + std::to_string(iExpected) + ", null, 0), got " +
                          describe(vSpiCalls));
        // What the system now says, asked past the recorder.
        BOOL bReported = -1;
        // A system that cannot answer the query gives a note instead of a check, and the next case
        // goes on.
        if (!pRealSpi(SPI_GETSCREENSAVERRUNNING, 0, &bReported, 0)) {
            _report.note(sName + ": the system does not report the saver state; only the "
                                 "arguments are checked");
            continue;
        }
        // BOOL is an integer and any non-zero value means running, so it is converted before
        // comparing. The text prints the raw number: -1 there means the call succeeded without
        // writing an answer.
        _report.check(sName + "/reportedState", bool(bReported) == testCase.bRunning,
                      "SPI_GETSCREENSAVERRUNNING answers " + std::to_string(bReported));
    }
}

// ---- Messages ----------------------------------------------------------------------------

MSG makeMessage(const HWND &_window, const UINT &_iMessage, const WPARAM &_wParam)
{
    // Zeroed first, so lParam, time and position are 0 unless the caller fills them in, as
    // previewProcedure does.
    MSG message = {};
    message.hwnd = _window;
    message.message = _iMessage;
    message.wParam = _wParam;
    return message;
}

void testMessageTable(CheckReport &_report)
{
    _report.check("messages/null", !Win32Saver::isCloseMessage(nullptr));
    // The expected rule: WM_DESTROY and WM_SYSCOMMAND close whatever their parameter, and the
    // other messages do not, not even WM_CLOSE or a WM_COMMAND carrying SC_CLOSE. The wider codes
    // catch a comparison cut to 16 bits: 0x10000 | WM_DESTROY is 0x10002, whose low half is
    // WM_DESTROY again.
    const struct {
        const char *sName;
        UINT iMessage;
        WPARAM wParam;
        bool bClose;
    } vCases[] = {
        {"WM_DESTROY", WM_DESTROY, 0, true},
        {"WM_DESTROY with a parameter", WM_DESTROY, 7, true},
        {"WM_SYSCOMMAND SC_CLOSE", WM_SYSCOMMAND, SC_CLOSE, true},
        {"WM_SYSCOMMAND SC_SCREENSAVE", WM_SYSCOMMAND, SC_SCREENSAVE, true},
        {"WM_SYSCOMMAND SC_MONITORPOWER", WM_SYSCOMMAND, SC_MONITORPOWER, true},
        {"WM_SYSCOMMAND SC_MINIMIZE", WM_SYSCOMMAND, SC_MINIMIZE, true},
        {"WM_SYSCOMMAND SC_MOVE with low bits", WM_SYSCOMMAND, SC_MOVE | 2, true},
        {"WM_SYSCOMMAND SC_KEYMENU", WM_SYSCOMMAND, SC_KEYMENU, true},
        {"WM_SYSCOMMAND 0", WM_SYSCOMMAND, 0, true},
        {"WM_SYSCOMMAND 0xffff", WM_SYSCOMMAND, 0xffff, true},
        {"WM_NULL", WM_NULL, 0, false},
        {"WM_CREATE", WM_CREATE, 0, false},
        {"WM_CLOSE", WM_CLOSE, 0, false},
        {"WM_QUIT", WM_QUIT, 0, false},
        {"WM_NCDESTROY", WM_NCDESTROY, 0, false},
        {"WM_SIZE", WM_SIZE, 0, false},
        {"WM_PAINT", WM_PAINT, 0, false},
        {"WM_KEYDOWN", WM_KEYDOWN, VK_SPACE, false},
        {"WM_SYSKEYDOWN", WM_SYSKEYDOWN, VK_MENU, false},
        {"WM_LBUTTONDOWN", WM_LBUTTONDOWN, MK_LBUTTON, false},
        {"WM_MOUSEMOVE", WM_MOUSEMOVE, 0, false},
        {"WM_COMMAND", WM_COMMAND, SC_CLOSE, false},
        {"WM_QUERYENDSESSION", WM_QUERYENDSESSION, 0, false},
        {"WM_USER", WM_USER, 0, false},
        {"WM_SYSCOMMAND in a wider code", 0x10000 | WM_SYSCOMMAND, SC_CLOSE, false},
        {"WM_DESTROY in a wider code", 0x10000 | WM_DESTROY, 0, false},
    };
    for (const auto &testCase : vCases) {
        // The messages are only built, never sent, so no window is needed and WM_QUIT or
        // WM_DESTROY has no effect on the program.
        const MSG message = makeMessage(nullptr, testCase.iMessage, testCase.wParam);
        const bool bClose = Win32Saver::isCloseMessage(&message);
        _report.check(std::string("messages/") + testCase.sName, bClose == testCase.bClose,
                      bClose ? "answered close" : "did not answer close");
    }
}

// ---- Real windows ------------------------------------------------------------------------

const wchar_t *const kHostClass = L"PavonaTestHost";
// A class of its own, so that only the preview's messages pass through previewProcedure; the host
// and the control panel use the default procedure.
const wchar_t *const kPreviewClass = L"PavonaTestPreview";

// What the preview's window procedure saw: each message, and whether it was taken as close.
struct Delivery {
    UINT iMessage;
    WPARAM wParam;
    bool bClose;
};
// Filled by previewProcedure in order of arrival, for sent and posted messages alike. Nothing
// empties it by itself: a test clears it just before the step it wants to examine.
std::vector<Delivery> vDeliveries;

// Hands every message to the check as a MSG, the way the toolkit hands it to the view, and
// like the view takes a close answer as handled.
LRESULT CALLBACK previewProcedure(HWND _window, UINT _iMessage, WPARAM _wParam, LPARAM _lParam)
{
    MSG message = makeMessage(_window, _iMessage, _wParam);
    message.lParam = _lParam;
    message.time = DWORD(GetMessageTime());
    const DWORD iPosition = GetMessagePos();
    // The position packs two signed 16-bit numbers. Going through short keeps the sign on a screen
    // left of or above the primary one: 0xfff6 becomes -10, not 65526.
    message.pt = {LONG(short(LOWORD(iPosition))), LONG(short(HIWORD(iPosition)))};
    const bool bClose = Win32Saver::isCloseMessage(&message);
    vDeliveries.push_back({_iMessage, _wParam, bClose});
    // Skipping the default procedure also stops the default action. SC_CLOSE therefore does not
    // destroy the preview, and testSystemCommands can send its next command to the same window.
    if (bClose)
        return 0;
    return DefWindowProcW(_window, _iMessage, _wParam, _lParam);
}

// Must run before the first window is made, since windows are created by these class names.
// RegisterClassW copies the structure, so it can be changed and used for the second class.
void registerClasses()
{
    WNDCLASSW windowClass = {};
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
    // A system colour given in place of a brush needs the added 1, which keeps colour number 0
    // apart from a null brush.
    windowClass.hbrBackground = HBRUSH(COLOR_APPWORKSPACE + 1);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = kHostClass;
    RegisterClassW(&windowClass);
    windowClass.lpfnWndProc = previewProcedure;
    windowClass.hbrBackground = HBRUSH(COLOR_WINDOWTEXT + 1);
    windowClass.lpszClassName = kPreviewClass;
    RegisterClassW(&windowClass);
}

void pumpMessages()
{
    MSG message;
    // Unlike GetMessageW this does not wait: it handles what is queued for the thread's windows
    // and returns once nothing is left.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The control panel's dialog, in which the host windows live. Made once and left to the end of
// the program: without a window manager, Wine waits for every top-level window it hides.
HWND controlPanel()
{
    // Created at the first call, so registerClasses must have run by then. The largest host,
    // 1000x700 with its border at (37, 21), ends near (1039, 723) and fits inside.
    static const HWND panel =
        CreateWindowExW(0, kHostClass, L"Control panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30,
                        1200, 900, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    return panel;
}

// A shown host window with the given client size inside the control panel. It has a border,
// so that its window rectangle is not its client area.
HWND makeHost(const int &_iWidth, const int &_iHeight)
{
    const DWORD iStyle = WS_CHILD | WS_BORDER | WS_VISIBLE;
    RECT frame = {0, 0, _iWidth, _iHeight};
    // Grows the wanted client size to the window size that CreateWindowExW expects. With a border
    // one pixel wide, 320x240 becomes (-1, -1, 321, 241), which is 322x242.
    AdjustWindowRectEx(&frame, iStyle, FALSE, 0);
    const HWND host = CreateWindowExW(0, kHostClass, L"Host", iStyle, 37, 21,
                                      frame.right - frame.left, frame.bottom - frame.top,
                                      controlPanel(), nullptr, GetModuleHandleW(nullptr), nullptr);
    pumpMessages();
    return host;
}

// A frameless, stay-on-top top-level window that is not shown yet, as the view's native
// window is when the preview places it.
HWND makePreview()
{
    // The starting place and the 90x70 size match none of the tested hosts, so a placement that
    // did nothing would fail the checks.
    const HWND preview =
        CreateWindowExW(WS_EX_TOPMOST, kPreviewClass, L"Preview", WS_POPUP, 700, 500, 90, 70,
                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    pumpMessages();
    return preview;
}

std::string rectText(const RECT &_rect)
{
    return "(" + std::to_string(_rect.left) + ", " + std::to_string(_rect.top) + ", " +
           std::to_string(_rect.right) + ", " + std::to_string(_rect.bottom) + ")";
}

bool sameRect(const RECT &_a, const RECT &_b)
{
    return _a.left == _b.left && _a.top == _b.top && _a.right == _b.right && _a.bottom == _b.bottom;
}

// The host's client area in screen coordinates.
RECT clientOnScreen(const HWND &_window)
{
    RECT client;
    GetClientRect(_window, &client);
    // A RECT is laid out as two POINTs, so its two corners are mapped in one call.
    MapWindowPoints(_window, HWND_DESKTOP, reinterpret_cast<POINT *>(&client), 2);
    return client;
}

// Looks at the messages since vDeliveries was last cleared.
bool anyCloseAnswer()
{
    for (const Delivery &delivery : vDeliveries)
        if (delivery.bClose)
            return true;
    return false;
}

void testPlacement(CheckReport &_report, const int &_iWidth, const int &_iHeight)
{
    const std::string sName =
        "placement/" + std::to_string(_iWidth) + "x" + std::to_string(_iHeight);
    const HWND host = makeHost(_iWidth, _iHeight);
    vDeliveries.clear();
    // Made after the list is cleared, so its creation messages count in the noCloseWhileStarting
    // check below.
    const HWND preview = makePreview();
    _report.check(sName + "/windowsExist", host && preview && Win32Saver::hostExists(host));
    if (!host || !preview)
        return;

    const RECT client = Win32Saver::placeChild(preview, host);
    pumpMessages();
    const RECT expected = {0, 0, _iWidth, _iHeight};
    _report.check(sName + "/clientRect", sameRect(client, expected),
                  "got " + rectText(client) + ", the host's client area is " + rectText(expected));
    // GA_PARENT asks for the real parent; GetParent could give the owner of a popup window
    // instead.
    const HWND parent = GetAncestor(preview, GA_PARENT);
    _report.check(sName + "/parentIsHost", parent == host, "the parent is another window");
    // Changing a window's parent does not change these two style bits by itself, so a right parent
    // does not prove a right style.
    const LONG_PTR iStyle = GetWindowLongPtrW(preview, GWL_STYLE);
    _report.check(sName + "/childStyle", (iStyle & WS_CHILD) && !(iStyle & WS_POPUP),
                  "the top-level window's popup style was kept");

    // The view then moves and resizes itself to the rectangle and is shown.
    MoveWindow(preview, client.left, client.top, client.right - client.left,
               client.bottom - client.top, TRUE);
    ShowWindow(preview, SW_SHOWNOACTIVATE);
    pumpMessages();
    RECT onScreen;
    GetWindowRect(preview, &onScreen);
    // Compares positions measured on the screen, independently of the rectangle placeChild
    // returned. The preview has no frame, so its window rectangle is the area it covers.
    _report.check(sName + "/coversHostClientArea", sameRect(onScreen, clientOnScreen(host)),
                  "preview at " + rectText(onScreen) + ", host's client area at " +
                      rectText(clientOnScreen(host)));
    _report.check(sName + "/noCloseWhileStarting", !anyCloseAnswer(),
                  "a message of creation, placement or showing was taken as close");

    // The control panel takes the preview away with its host window.
    vDeliveries.clear();
    // Destroying a window destroys its children too, and the preview receives WM_DESTROY before
    // the call returns. That works only because placeChild made it a child.
    DestroyWindow(host);
    pumpMessages();
    bool bDestroyClosed = false;
    // Only WM_DESTROY itself counts; a close answer to some other message during the teardown does
    // not pass the check.
    for (const Delivery &delivery : vDeliveries)
        bDestroyClosed = bDestroyClosed || (delivery.iMessage == WM_DESTROY && delivery.bClose);
    _report.check(sName + "/hostDestroyedClosesPreview", bDestroyClosed,
                  "the preview's WM_DESTROY was not taken as close");
    _report.check(sName + "/previewGone", !IsWindow(preview));
    _report.check(sName + "/hostGone", !Win32Saver::hostExists(host));
}

void testSystemCommands(CheckReport &_report)
{
    const HWND host = makeHost(200, 150);
    const HWND preview = makePreview();
    Win32Saver::placeChild(preview, host);
    ShowWindow(preview, SW_SHOWNOACTIVATE);
    pumpMessages();
    const struct {
        const char *sName;
        WPARAM wParam;
    } vCommands[] = {{"SC_CLOSE", SC_CLOSE},
                     {"SC_SCREENSAVE", SC_SCREENSAVE},
                     {"SC_MINIMIZE", SC_MINIMIZE},
                     {"SC_KEYMENU", SC_KEYMENU},
                     {"SC_MONITORPOWER", SC_MONITORPOWER}};
    for (const auto &command : vCommands) {
        const std::string sName = std::string("delivered/WM_SYSCOMMAND ") + command.sName;
        vDeliveries.clear();
        // Within one thread SendMessageW calls the window procedure directly and returns after it,
        // so the command is already the first delivery when it is checked.
        SendMessageW(preview, WM_SYSCOMMAND, command.wParam, 0);
        const bool bSeen = !vDeliveries.empty() && vDeliveries[0].iMessage == WM_SYSCOMMAND &&
                           vDeliveries[0].wParam == command.wParam;
        // bSeen comes first, so the list is not indexed when nothing was delivered.
        _report.check(sName, bSeen && vDeliveries[0].bClose,
                      bSeen ? "not taken as close" : "not delivered");
    }

    // A posted command reaches the view through the queue as a complete MSG.
    PostMessageW(preview, WM_SYSCOMMAND, SC_CLOSE, 0);
    MSG queued = {};
    // Equal lower and upper limits pick out just this message. It is taken from the queue but not
    // dispatched, so the check judges the queued MSG itself and not what previewProcedure would
    // rebuild.
    const bool bQueued = PeekMessageW(&queued, preview, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE);
    _report.check("delivered/posted WM_SYSCOMMAND", bQueued && Win32Saver::isCloseMessage(&queued),
                  bQueued ? "not taken as close" : "not in the queue");

    // Ordinary input inside the host does not close the preview.
    vDeliveries.clear();
    SendMessageW(preview, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
    SendMessageW(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(preview, WM_KEYDOWN, VK_SPACE, 0);
    // Exactly three deliveries are expected: a lost message fails the check, and so does an extra
    // one raised by the default handling.
    _report.check("delivered/input", vDeliveries.size() == 3 && !anyCloseAnswer(),
                  "input was taken as close");
    // Takes the preview with it, so neither window is left for what follows.
    DestroyWindow(host);
    pumpMessages();
}

void testHostExists(CheckReport &_report)
{
    _report.check("hostExists/null", !Win32Saver::hostExists(nullptr));
    const HWND host = makeHost(100, 80);
    _report.check("hostExists/live", Win32Saver::hostExists(host));
    DestroyWindow(host);
    pumpMessages();
    // The variable still holds the old handle, so the answer has to come from the system and not
    // from a test for null.
    _report.check("hostExists/destroyed", !Win32Saver::hostExists(host));
}

} // namespace

int main()
{
    CheckReport::reportCrashes();
    CheckReport report;
    // Comes before the tests, as those from testHostExists on create windows of these classes.
    registerClasses();
    testSaverState(report);
    testMessageTable(report);
    testHostExists(report);
    // The control panel's preview monitor, and larger hosts.
    const int vSizes[][2] = {{152, 112}, {320, 240}, {1000, 700}};
    // Each size gets a new host and preview, and testPlacement destroys them again; only the
    // control panel is shared.
    for (const auto &size : vSizes)
        testPlacement(report, size[0], size[1]);
    testSystemCommands(report);
    return report.finish();
}
