// The Windows side of scripts/bench.sh: the floor it divides by, the scenery
// the pointer moves over, the stopwatch for ravlin's start, and the hand that
// gives the keyboard to one of two ravlins.
//   benchtool floor                 reads "go <ms>" lines on stdin; for each,
//                                   runs the bare sample calls for about that
//                                   long and answers "done <count>"; ends on EOF
//   benchtool gradient <x> <y> <w> <h>
//                                   a topmost window that never activates,
//                                   every column a colour of its own
//   benchtool ticker                a window whose 100 ms timer only samples,
//                                   switched on and off by F9 pressed anywhere
//                                   (real X input reaches it without moving the
//                                   focus away from the window under test)
//   benchtool texttick              a window with a text box and a swatch
//                                   whose 100 ms timer samples and, for a new
//                                   colour, paints the swatch at once and
//                                   writes the colour's hex value into the
//                                   text box, selected: what any picker's
//                                   tick must do, done the plain way;
//                                   switched by F11 pressed anywhere
//   benchtool follower <w> <h>      a window of that size that, while F8
//                                   pressed anywhere has it on, follows the
//                                   pointer: a low-level mouse hook tells it
//                                   each move, and it moves beside the pointer
//                                   and repaints (one colour) at once, the
//                                   plain way: what the system charges any
//                                   window for following the pointer
//   benchtool watch <caption> [ms]  says "ready", then prints the wall-clock
//                                   time (Unix seconds) at which a visible
//                                   window with the caption first shows
//   benchtool front <caption> <image> [ms]
//                                   waits for a visible window with the caption
//                                   whose process runs <image> (a Windows path),
//                                   makes it the foreground window, and waits
//                                   until it is
//   benchtool close <caption> <image>
//                                   posts WM_CLOSE to that window
// Two builds of one program show windows of the same caption side by side;
// front and close tell them apart by the file each process runs.
#include "handles.h"

#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Where samples go, so that no call is optimised away.
volatile COLORREF g_sink = 0;

// The sampling tick's own calls, nothing else: bare on purpose, with no owner
// around the DC, since this loop is the floor the tick is measured against.
COLORREF sampleOnce() {
    POINT p{};
    GetCursorPos(&p);
    HWND desktop = GetDesktopWindow();
    HDC dc = GetWindowDC(desktop);
    const COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(desktop, dc);
    return c;
}

int floorLoop() {
    LARGE_INTEGER freq{};
    QueryPerformanceFrequency(&freq);
    char line[64];
    while (std::fgets(line, sizeof line, stdin)) {
        const long ms = std::atol(line + (std::strncmp(line, "go", 2) == 0 ? 2 : 0));
        LARGE_INTEGER start{}, now{};
        QueryPerformanceCounter(&start);
        const LONGLONG until = start.QuadPart + freq.QuadPart * ms / 1000;
        unsigned long count = 0;
        do {
            g_sink = sampleOnce();
            ++count;
            QueryPerformanceCounter(&now);
        } while (now.QuadPart < until);
        std::printf("done %lu\n", count);
        std::fflush(stdout);
    }
    return 0;
}

LRESULT CALLBACK gradientProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        const util::PaintDC dc(w);
        RECT rc{};
        GetClientRect(w, &rc);
        for (LONG x = dc.dirty().left; x < dc.dirty().right; ++x) {
            // Distinct for every column of a screen up to 4096 pixels wide.
            const util::UniqueBrush b(CreateSolidBrush(RGB(x & 0xFF, ((x >> 8) & 0x0F) << 4, 0x80)));
            RECT col{x, rc.top, x + 1, rc.bottom};
            FillRect(dc.get(), &col, b.get());
        }
        return 0;
    }
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcA(w, msg, wp, lp);
}

constexpr UINT_PTR kTimer = 1;
constexpr int kHotKey = 1;

// The hot key switches a window's 100 ms ticking on and off.
void toggleTicking(HWND w, bool& on) {
    on = !on;
    if (on)
        SetTimer(w, kTimer, 100, nullptr);
    else
        KillTimer(w, kTimer);
}

LRESULT CALLBACK tickerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    static bool on = false;
    switch (msg) {
    case WM_CREATE:
        RegisterHotKey(w, kHotKey, 0, VK_F9);
        return 0;
    case WM_HOTKEY:
        toggleTicking(w, on);
        return 0;
    case WM_TIMER:
        g_sink = sampleOnce();
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        return DefWindowProcA(w, msg, wp, lp);
    }
}

// The text tick's window: a text box that shows its selection without the
// focus (the keyboard stays with the window under test) and a swatch beside
// it, each filled from its colour on every new one.
LRESULT CALLBACK textTickProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    static bool on = false;
    static HWND text = nullptr, swatch = nullptr;
    static COLORREF shown = CLR_INVALID;
    switch (msg) {
    case WM_CREATE: {
        const HINSTANCE instance = GetModuleHandleA(nullptr);
        text = CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | ES_NOHIDESEL, 0,
                               0, 120, 24, w, nullptr, instance, nullptr);
        swatch = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 124, 0, 24, 24, w, nullptr,
                                 instance, nullptr);
        SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        RegisterHotKey(w, kHotKey, 0, VK_F11);
        return 0;
    }
    case WM_HOTKEY:
        toggleTicking(w, on);
        return 0;
    case WM_TIMER: {
        const COLORREF c = sampleOnce();
        if (c == CLR_INVALID || c == shown) return 0;
        shown = c;
        if (const util::WindowDC dc = util::WindowDC::ofClient(swatch)) {
            RECT rc{};
            GetClientRect(swatch, &rc);
            const util::UniqueBrush b(CreateSolidBrush(c));
            FillRect(dc.get(), &rc, b.get());
        }
        char hex[16];
        std::snprintf(hex, sizeof hex, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
        SetWindowTextA(text, hex);
        SendMessageA(text, EM_SETSEL, 0, -1);
        return 0;
    }
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        return DefWindowProcA(w, msg, wp, lp);
    }
}

HWND g_follower = nullptr;
constexpr UINT kFollow = WM_APP + 1;

LRESULT CALLBACK followerHook(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && wp == WM_MOUSEMOVE && g_follower) {
        const POINT pt = reinterpret_cast<const MSLLHOOKSTRUCT*>(lp)->pt;
        PostMessageA(g_follower, kFollow, static_cast<WPARAM>(pt.x), static_cast<LPARAM>(pt.y));
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK followerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    static HHOOK hook = nullptr;
    switch (msg) {
    case WM_CREATE:
        g_follower = w;
        RegisterHotKey(w, kHotKey, 0, VK_F8);
        return 0;
    case WM_HOTKEY:
        if (hook) {
            UnhookWindowsHookEx(hook);
            hook = nullptr;
            ShowWindow(w, SW_HIDE);
        } else {
            hook = SetWindowsHookExA(WH_MOUSE_LL, followerHook, GetModuleHandleA(nullptr), 0);
            ShowWindow(w, SW_SHOWNOACTIVATE);
        }
        return 0;
    case kFollow:
        SetWindowPos(w, nullptr, static_cast<int>(wp) + 20, static_cast<int>(lp) + 20, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        const HDC dc = BeginPaint(w, &ps);
        FillRect(dc, &ps.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(w, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        return DefWindowProcA(w, msg, wp, lp);
    }
}

int windowLoop(const char* cls, const char* caption, WNDPROC proc, int x, int y, int w, int h) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = cls;
    RegisterClassA(&wc);
    HWND wnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, cls, caption, WS_POPUP, x, y, w, h,
                               nullptr, nullptr, wc.hInstance, nullptr);
    if (!wnd) return 1;
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
    UpdateWindow(wnd);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

int watch(const char* caption, DWORD ms) {
    std::printf("ready\n");
    std::fflush(stdout);
    const DWORD start = GetTickCount();
    for (;;) {
        HWND w = FindWindowA(nullptr, caption);
        if (w && IsWindowVisible(w)) break;
        if (GetTickCount() - start > ms) return 1;
        Sleep(2);
    }
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    // 100 ns steps since 1601; Unix time starts 11644473600 s later.
    const ULONGLONG t = (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    const ULONGLONG unix100ns = t - 116444736000000000ULL;
    std::printf("%llu.%07llu\n", unix100ns / 10000000ULL, unix100ns % 10000000ULL);
    std::fflush(stdout);
    return 0;
}

struct Wanted {
    const char* caption;
    const char* image;
    HWND found;
};

BOOL CALLBACK matchWindow(HWND w, LPARAM lp) {
    auto& want = *reinterpret_cast<Wanted*>(lp);
    char text[256] = {};
    if (!IsWindowVisible(w) || !GetWindowTextA(w, text, sizeof text) || std::strcmp(text, want.caption) != 0)
        return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    const util::UniqueKernelHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
    if (!process) return TRUE;
    char image[MAX_PATH] = {};
    const bool same =
        GetModuleFileNameExA(process.get(), nullptr, image, sizeof image) && !lstrcmpiA(image, want.image);
    if (!same) return TRUE;
    want.found = w;
    return FALSE;
}

HWND findOf(const char* caption, const char* image) {
    Wanted want{caption, image, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&want));
    return want.found;
}

int front(const char* caption, const char* image, DWORD ms) {
    const DWORD start = GetTickCount();
    HWND w = nullptr;
    while (!(w = findOf(caption, image))) {
        if (GetTickCount() - start > ms) return 1;
        Sleep(20);
    }
    // The window's own thread carries out the activation: only once it has
    // does the keyboard reach it.
    SetForegroundWindow(w);
    while (GetForegroundWindow() != w) {
        if (GetTickCount() - start > ms) return 1;
        Sleep(10);
    }
    return 0;
}

int closeWindow(const char* caption, const char* image) {
    HWND w = findOf(caption, image);
    return w && PostMessageA(w, WM_CLOSE, 0, 0) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && !std::strcmp(argv[1], "floor")) return floorLoop();
    if (argc >= 6 && !std::strcmp(argv[1], "gradient"))
        return windowLoop("BenchGradient", "BenchGradient", gradientProc, std::atoi(argv[2]), std::atoi(argv[3]),
                          std::atoi(argv[4]), std::atoi(argv[5]));
    if (argc >= 2 && !std::strcmp(argv[1], "ticker"))
        return windowLoop("BenchTicker", "BenchTicker", tickerProc, 0, 740, 40, 20);
    if (argc >= 2 && !std::strcmp(argv[1], "texttick"))
        return windowLoop("BenchTextTick", "BenchTextTick", textTickProc, 60, 700, 150, 26);
    if (argc >= 4 && !std::strcmp(argv[1], "follower"))
        return windowLoop("BenchFollower", "BenchFollower", followerProc, 0, 480, std::atoi(argv[2]),
                          std::atoi(argv[3]));
    if (argc >= 3 && !std::strcmp(argv[1], "watch"))
        return watch(argv[2], argc > 3 ? static_cast<DWORD>(std::atol(argv[3])) : 20000);
    if (argc >= 4 && !std::strcmp(argv[1], "front"))
        return front(argv[2], argv[3], argc > 4 ? static_cast<DWORD>(std::atol(argv[4])) : 10000);
    if (argc >= 4 && !std::strcmp(argv[1], "close")) return closeWindow(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: benchtool floor | gradient x y w h | ticker | texttick | follower w h | watch <caption> [ms]\n"
                 "       | front <caption> <image> [ms] | close <caption> <image>\n");
    return 2;
}
