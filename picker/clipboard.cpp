#include "clipboard.h"

#include "handles.h"

#include <cstring>

namespace picker {

namespace {

struct GlobalMemoryFree {
    void operator()(HGLOBAL h) const noexcept { GlobalFree(h); }
};

// Another program may hold the clipboard for a moment (a clipboard
// manager reading what changed): a few short tries before giving up.
bool openClipboard(HWND owner) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(20);
    }
    return false;
}

}  // namespace

bool putOnClipboard(HWND owner, const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), nullptr, 0);
    if (n < 0 || (n == 0 && !utf8.empty())) return false;
    util::UniqueHandle<HGLOBAL, GlobalMemoryFree> memory(
        GlobalAlloc(GMEM_MOVEABLE, (static_cast<SIZE_T>(n) + 1) * sizeof(wchar_t)));
    if (!memory) return false;
    auto* wide = static_cast<wchar_t*>(GlobalLock(memory.get()));
    if (!wide) return false;
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), wide, n);
    wide[n] = L'\0';
    GlobalUnlock(memory.get());
    if (!openClipboard(owner)) return false;
    bool placed = false;
    if (EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, memory.get())) {
        memory.release();  // the system's now
        placed = true;
    }
    CloseClipboard();
    return placed;
}

}  // namespace picker
