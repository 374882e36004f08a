// The Windows side of scripts/bench.sh: the floor it divides by, the scenery
// the pointer moves over, and the stopwatch for ravlin's start.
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
//   benchtool watch <caption> [ms]  says "ready", then prints the wall-clock
//                                   time (Unix seconds) at which a visible
//                                   window with the caption first shows
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Where samples go, so that no call is optimised away.
volatile COLORREF sink = 0;

// The sampling tick's own calls, nothing else.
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
            sink = sampleOnce();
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
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT rc{};
        GetClientRect(w, &rc);
        for (LONG x = ps.rcPaint.left; x < ps.rcPaint.right; ++x) {
            // Distinct for every column of a screen up to 4096 pixels wide.
            HBRUSH b = CreateSolidBrush(RGB(x & 0xFF, ((x >> 8) & 0x0F) << 4, 0x80));
            RECT col{x, rc.top, x + 1, rc.bottom};
            FillRect(dc, &col, b);
            DeleteObject(b);
        }
        EndPaint(w, &ps);
        return 0;
    }
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcA(w, msg, wp, lp);
}

constexpr UINT_PTR kTimer = 1;
constexpr int kHotKey = 1;

LRESULT CALLBACK tickerProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    static bool on = false;
    switch (msg) {
    case WM_CREATE:
        RegisterHotKey(w, kHotKey, 0, VK_F9);
        return 0;
    case WM_HOTKEY:
        on = !on;
        if (on)
            SetTimer(w, kTimer, 100, nullptr);
        else
            KillTimer(w, kTimer);
        return 0;
    case WM_TIMER:
        sink = sampleOnce();
        return 0;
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
    HWND wnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, cls, caption, WS_POPUP, x, y, w,
                               h, nullptr, nullptr, wc.hInstance, nullptr);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && !std::strcmp(argv[1], "floor")) return floorLoop();
    if (argc >= 6 && !std::strcmp(argv[1], "gradient"))
        return windowLoop("BenchGradient", "BenchGradient", gradientProc, std::atoi(argv[2]), std::atoi(argv[3]),
                          std::atoi(argv[4]), std::atoi(argv[5]));
    if (argc >= 2 && !std::strcmp(argv[1], "ticker"))
        return windowLoop("BenchTicker", "BenchTicker", tickerProc, 0, 740, 40, 20);
    if (argc >= 3 && !std::strcmp(argv[1], "watch"))
        return watch(argv[2], argc > 3 ? static_cast<DWORD>(std::atol(argv[3])) : 20000);
    std::fprintf(stderr, "usage: benchtool floor | gradient x y w h | ticker | watch <caption> [ms]\n");
    return 2;
}
