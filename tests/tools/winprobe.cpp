// Reads windows of another program for the end-to-end scripts, which drive
// the real programs with real X input and need to see what they show.
//   winprobe wait <caption> [ms]        wait until a window with the caption exists
//   winprobe gone <caption> [ms]        wait until it no longer exists
//   winprobe rect <caption> [id]        screen rectangle: left top right bottom
//   winprobe text <caption> <id>        a control's text
//   winprobe sel <caption> <id>         a text box's selection: start end
//   winprobe state <caption>            visible enabled topmost (0/1 each)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HWND find(const char* caption) { return FindWindowA(nullptr, caption); }

HWND waitFor(const char* caption, DWORD ms, bool present) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND w = find(caption);
        if ((w != nullptr) == present) return w ? w : reinterpret_cast<HWND>(1);
        if (GetTickCount() - start > ms) return nullptr;
        Sleep(50);
    }
}

HWND target(int argc, char** argv) {
    HWND w = find(argv[2]);
    if (!w) return nullptr;
    if (argc > 3) w = GetDlgItem(w, std::atoi(argv[3]));
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: winprobe wait|gone|rect|text|sel|state <caption> [arg]\n");
        return 2;
    }
    const char* cmd = argv[1];
    const DWORD ms = argc > 3 ? static_cast<DWORD>(std::atoi(argv[3])) : 10000;
    if (!std::strcmp(cmd, "wait")) return waitFor(argv[2], ms, true) ? 0 : 1;
    if (!std::strcmp(cmd, "gone")) return waitFor(argv[2], ms, false) ? 0 : 1;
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
    } else if (!std::strcmp(cmd, "state")) {
        const bool top = (GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
        std::printf("%d %d %d\n", IsWindowVisible(w) ? 1 : 0, IsWindowEnabled(w) ? 1 : 0, top ? 1 : 0);
    } else {
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
