// Reads windows of another program for the end-to-end scripts, which drive
// the real programs with real X input and need to see what they show.
//   winprobe wait <caption> [ms]        wait until a window with the caption exists
//   winprobe gone <caption> [ms]        wait until it no longer exists
//   winprobe rect <caption> [id]        screen rectangle: left top right bottom
//   winprobe text <caption> <id>        a control's text
//   winprobe sel <caption> <id>         a text box's selection: start end
//   winprobe line <caption> <id>        a text box's first visible line
//   winprobe state <caption>            visible enabled topmost (0/1 each)
//   winprobe shown <caption> [ms]       wait until a visible window with the caption exists
//   winprobe hidden <caption> [ms]      wait until no such window is visible
//   winprobe foreground -               the foreground window's caption and class
//   winprobe focus <caption>            the id of the control with the keyboard focus in the
//                                       window's thread (0: the window itself or none)
//   winprobe acc <caption> <id>         what a screen reader reads of a control, through
//                                       AccessibleObjectFromWindow: role|name|state (hex)
//   winprobe desc <caption> <id>        the same object's description
//   winprobe post <caption> <id> <msg> <wparam> <lparam>
//                                       post a message to a control (id 0: the window)
//   winprobe monitors -                 one line per monitor, as EnumDisplayMonitors and
//                                       GetMonitorInfo report it, in enumeration order:
//                                       left top right bottom, then the work area's
//                                       left top right bottom, then 1 for the primary
//   winprobe pattern <x> <y> <w> <h>   a topmost window that never activates, of one-pixel
//                                       patterns, until the process is ended: left half a
//                                       checkerboard of #204060 (where x + y is even) and
//                                       #E0C0A0, right half #808080 crossed by #FF0000 lines
//                                       at its middle column and row
//   winprobe target <x> <y> <w> <h>    a window "Target" that takes the keyboard, until the process
//                                       is ended: left half #336699, right half #CC8844; its
//                                       control 100 counts what reached it: "clicks N keys M"
//                                       (left button presses; key presses other than modifiers)
// A caption of the form class:<name> names a top-level window by its class
// instead, e.g. class:#32768 for a popup menu. A control is named by its
// id, by text:<its text>, or by class:<name>[#n], the n-th child of that
// class (1 when not given) in the order the window lists its children.
#include <windows.h>

// These need the declarations of <windows.h> before them.
#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool byClass(const char* caption) { return std::strncmp(caption, "class:", 6) == 0; }

HWND find(const char* caption) {
    return byClass(caption) ? FindWindowA(caption + 6, nullptr) : FindWindowA(nullptr, caption);
}

// The first visible top-level window with the caption (or class), if any.
HWND findVisible(const char* caption) {
    HWND w = nullptr;
    while ((w = byClass(caption) ? FindWindowExA(nullptr, w, caption + 6, nullptr)
                                 : FindWindowExA(nullptr, w, nullptr, caption)) != nullptr)
        if (IsWindowVisible(w)) return w;
    return nullptr;
}

bool waitVisible(const char* caption, DWORD ms, bool visible) {
    const DWORD start = GetTickCount();
    for (;;) {
        if ((findVisible(caption) != nullptr) == visible) return true;
        if (GetTickCount() - start > ms) return false;
        Sleep(50);
    }
}

HWND waitFor(const char* caption, DWORD ms, bool present) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND w = find(caption);
        if ((w != nullptr) == present) return w ? w : reinterpret_cast<HWND>(1);
        if (GetTickCount() - start > ms) return nullptr;
        Sleep(50);
    }
}

// A control of the window: by id, text:<text> or class:<name>[#n].
HWND child(HWND parent, const char* name) {
    if (!std::strncmp(name, "text:", 5)) return FindWindowExA(parent, nullptr, nullptr, name + 5);
    if (!std::strncmp(name, "class:", 6)) {
        char cls[256] = {};
        std::strncpy(cls, name + 6, sizeof cls - 1);
        int n = 1;
        if (char* hash = std::strrchr(cls, '#'); hash && hash != cls) {
            n = std::atoi(hash + 1);
            *hash = '\0';
        }
        HWND w = nullptr;
        for (int i = 0; i < n; ++i)
            if (!(w = FindWindowExA(parent, w, cls, nullptr))) return nullptr;
        return w;
    }
    return GetDlgItem(parent, std::atoi(name));
}

BOOL CALLBACK printMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) return TRUE;
    const RECT& m = info.rcMonitor;
    const RECT& w = info.rcWork;
    std::printf("%ld %ld %ld %ld %ld %ld %ld %ld %d\n", m.left, m.top, m.right, m.bottom, w.left, w.top, w.right,
                w.bottom, (info.dwFlags & MONITORINFOF_PRIMARY) ? 1 : 0);
    return TRUE;
}

int g_patternWidth = 0, g_patternHeight = 0;

COLORREF patternAt(int x, int y) {
    if (x < g_patternWidth / 2) return (x + y) % 2 ? RGB(0xE0, 0xC0, 0xA0) : RGB(0x20, 0x40, 0x60);
    return x == g_patternWidth * 3 / 4 || y == g_patternHeight / 2 ? RGB(0xFF, 0, 0) : RGB(0x80, 0x80, 0x80);
}

LRESULT CALLBACK patternProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        for (int y = 0; y < g_patternHeight; ++y)
            for (int x = 0; x < g_patternWidth; ++x) SetPixelV(dc, x, y, patternAt(x, y));
        EndPaint(w, &ps);
        return 0;
    }
    if (msg == WM_ERASEBKGND) return 1;
    if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProcA(w, msg, wp, lp);
}

int showPattern(int x, int y, int w, int h) {
    g_patternWidth = w;
    g_patternHeight = h;
    WNDCLASSA wc{};
    wc.lpfnWndProc = patternProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "WinprobePattern";
    RegisterClassA(&wc);
    HWND wnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "WinprobePattern", "Pattern",
                               WS_POPUP, x, y, w, h, nullptr, nullptr, wc.hInstance, nullptr);
    if (!wnd) return 1;
    ShowWindow(wnd, SW_SHOWNOACTIVATE);
    UpdateWindow(wnd);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

int g_clicks = 0, g_keys = 0;
HWND g_counts = nullptr;

void showCounts() {
    char text[64];
    std::snprintf(text, sizeof text, "clicks %d keys %d", g_clicks, g_keys);
    SetWindowTextA(g_counts, text);
}

LRESULT CALLBACK targetProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        RECT r{};
        GetClientRect(w, &r);
        RECT left = r, right = r;
        left.right = right.left = r.right / 2;
        HBRUSH a = CreateSolidBrush(RGB(0x33, 0x66, 0x99)), b = CreateSolidBrush(RGB(0xCC, 0x88, 0x44));
        FillRect(dc, &left, a);
        FillRect(dc, &right, b);
        DeleteObject(a);
        DeleteObject(b);
        EndPaint(w, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        ++g_clicks;
        showCounts();
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // A modifier pressed on the way to another program's key combination
        // reaches the window with the keyboard, as on Windows: not counted.
        if (wp != VK_SHIFT && wp != VK_CONTROL && wp != VK_MENU && wp != VK_LWIN && wp != VK_RWIN) {
            ++g_keys;
            showCounts();
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

int showTarget(int x, int y, int w, int h) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = targetProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "WinprobeTarget";
    RegisterClassA(&wc);
    HWND wnd = CreateWindowExA(0, "WinprobeTarget", "Target", WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN, x, y, w, h,
                               nullptr, nullptr, wc.hInstance, nullptr);
    if (!wnd) return 1;
    RECT r{};
    GetClientRect(wnd, &r);
    g_counts = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, r.bottom - 20, r.right, 20, wnd,
                               reinterpret_cast<HMENU>(100), wc.hInstance, nullptr);
    showCounts();
    ShowWindow(wnd, SW_SHOW);
    SetForegroundWindow(wnd);
    UpdateWindow(wnd);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}

HWND target(int argc, char** argv) {
    HWND w = find(argv[2]);
    if (!w) return nullptr;
    if (argc > 3) w = child(w, argv[3]);
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: winprobe wait|gone|shown|hidden|rect|text|sel|line|state|post|foreground|monitors "
                     "<caption> [arg]\n");
        return 2;
    }
    const char* cmd = argv[1];
    const DWORD ms = argc > 3 ? static_cast<DWORD>(std::atoi(argv[3])) : 10000;
    if (!std::strcmp(cmd, "foreground")) {
        HWND w = GetForegroundWindow();
        char text[256] = {}, cls[256] = {};
        if (w) {
            GetWindowTextA(w, text, sizeof text);
            GetClassNameA(w, cls, sizeof cls);
        }
        std::printf("%s|%s\n", text, cls);
        std::fflush(stdout);
        return 0;
    }
    if (!std::strcmp(cmd, "monitors")) {
        const BOOL ok = EnumDisplayMonitors(nullptr, nullptr, printMonitor, 0);
        std::fflush(stdout);
        return ok ? 0 : 1;
    }
    if (!std::strcmp(cmd, "target") && argc >= 6)
        return showTarget(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (!std::strcmp(cmd, "pattern") && argc >= 6)
        return showPattern(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (!std::strcmp(cmd, "wait")) return waitFor(argv[2], ms, true) ? 0 : 1;
    if (!std::strcmp(cmd, "gone")) return waitFor(argv[2], ms, false) ? 0 : 1;
    if (!std::strcmp(cmd, "shown")) return waitVisible(argv[2], ms, true) ? 0 : 1;
    if (!std::strcmp(cmd, "hidden")) return waitVisible(argv[2], ms, false) ? 0 : 1;
    if (!std::strcmp(cmd, "rect") && byClass(argv[2])) {
        // A class names a top-level window: the visible one when there is one.
        HWND w = findVisible(argv[2]);
        if (!w) w = find(argv[2]);
        if (!w) {
            std::fprintf(stderr, "winprobe: no window \"%s\"\n", argv[2]);
            return 1;
        }
        RECT r{};
        GetWindowRect(w, &r);
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
        std::fflush(stdout);
        return 0;
    }
    if (!std::strcmp(cmd, "post")) {
        if (argc < 7) return 2;
        HWND w = find(argv[2]);
        if (w && std::strcmp(argv[3], "0") != 0) w = child(w, argv[3]);
        if (!w) {
            std::fprintf(stderr, "winprobe: no window \"%s\"\n", argv[2]);
            return 1;
        }
        const auto msg = static_cast<UINT>(std::strtoul(argv[4], nullptr, 0));
        const auto wp = static_cast<WPARAM>(std::strtoull(argv[5], nullptr, 0));
        const auto lp = static_cast<LPARAM>(std::strtoll(argv[6], nullptr, 0));
        return PostMessageA(w, msg, wp, lp) ? 0 : 1;
    }
    HWND w = target(argc, argv);
    if (!w) {
        std::fprintf(stderr, "winprobe: no window \"%s\"\n", argv[2]);
        return 1;
    }
    if (!std::strcmp(cmd, "rect")) {
        RECT r{};
        GetWindowRect(w, &r);
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    } else if (!std::strcmp(cmd, "text")) {
        char buf[4096] = {};
        SendMessageA(w, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
        std::printf("%s\n", buf);
    } else if (!std::strcmp(cmd, "sel")) {
        DWORD a = 0, b = 0;
        SendMessageA(w, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        std::printf("%lu %lu\n", a, b);
    } else if (!std::strcmp(cmd, "line")) {
        std::printf("%ld\n", static_cast<long>(SendMessageA(w, EM_GETFIRSTVISIBLELINE, 0, 0)));
    } else if (!std::strcmp(cmd, "focus")) {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        const DWORD thread = GetWindowThreadProcessId(w, nullptr);
        const bool got = GetGUIThreadInfo(thread, &info) != FALSE;
        HWND f = got ? info.hwndFocus : nullptr;
        std::printf("%d\n", f && f != w && IsChild(w, f) ? GetDlgCtrlID(f) : 0);
    } else if (!std::strcmp(cmd, "acc") || !std::strcmp(cmd, "desc")) {
        CoInitialize(nullptr);
        IAccessible* acc = nullptr;
        if (FAILED(AccessibleObjectFromWindow(w, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                              reinterpret_cast<void**>(&acc))) ||
            !acc) {
            std::fprintf(stderr, "winprobe: no accessible object\n");
            return 1;
        }
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        VARIANT role, state;
        VariantInit(&role);
        VariantInit(&state);
        acc->get_accRole(self, &role);
        acc->get_accState(self, &state);
        BSTR name = nullptr;
        // "desc": the description alone, where a control says more than its
        // name and value.
        if (!std::strcmp(cmd, "desc"))
            acc->get_accDescription(self, &name);
        else
            acc->get_accName(self, &name);
        char roleText[128] = {}, nameText[1024] = {};
        GetRoleTextA(role.vt == VT_I4 ? static_cast<DWORD>(role.lVal) : 0, roleText, sizeof roleText);
        if (name) WideCharToMultiByte(CP_ACP, 0, name, -1, nameText, sizeof nameText - 1, nullptr, nullptr);
        if (!std::strcmp(cmd, "desc"))
            std::printf("%s\n", nameText);
        else
            std::printf("%s|%s|%lx\n", roleText, nameText,
                        state.vt == VT_I4 ? static_cast<unsigned long>(state.lVal) : 0ul);
        SysFreeString(name);
        acc->Release();
    } else if (!std::strcmp(cmd, "state")) {
        const bool top = (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        std::printf("%d %d %d\n", IsWindowVisible(w) ? 1 : 0, IsWindowEnabled(w) ? 1 : 0, top ? 1 : 0);
    } else {
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
