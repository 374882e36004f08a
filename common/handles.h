// Move-only owners for the Win32 handles a routine takes, so that every early
// return still gives the handle back.
#pragma once

#include "late_bound.h"
#include "win.h"

#include <utility>

namespace util {

template <typename H, typename Close>
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(H h) noexcept : h_(h) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, H{})) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, H{}));
        return *this;
    }
    ~UniqueHandle() { reset(); }

    H get() const noexcept { return h_; }
    H release() noexcept { return std::exchange(h_, H{}); }
    void reset(H h = H{}) noexcept {
        if (h_ && h_ != h) Close{}(h_);
        h_ = h;
    }
    // For out-parameters of creating calls; whatever was held is closed first.
    H* put() noexcept {
        reset();
        return &h_;
    }
    explicit operator bool() const noexcept { return h_ != H{}; }

private:
    H h_{};
};

struct IconClose {
    void operator()(HICON h) const noexcept { DestroyIcon(h); }
};
struct CursorClose {
    void operator()(HCURSOR h) const noexcept { DestroyCursor(h); }
};
struct MenuClose {
    void operator()(HMENU h) const noexcept { DestroyMenu(h); }
};
struct GdiClose {
    void operator()(HGDIOBJ h) const noexcept { DeleteObject(h); }
};
struct KernelClose {
    void operator()(HANDLE h) const noexcept {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};
struct ItemIdListFree {
    void operator()(LPITEMIDLIST p) const noexcept { taskMemFree(p); }
};

// Only for icons this program created or loaded without LR_SHARED.
using UniqueIcon = UniqueHandle<HICON, IconClose>;
using UniqueCursor = UniqueHandle<HCURSOR, CursorClose>;
using UniqueMenu = UniqueHandle<HMENU, MenuClose>;
using UniqueFont = UniqueHandle<HFONT, GdiClose>;
using UniqueBrush = UniqueHandle<HBRUSH, GdiClose>;
using UniquePen = UniqueHandle<HPEN, GdiClose>;
using UniqueKernelHandle = UniqueHandle<HANDLE, KernelClose>;
using UniqueItemIdList = UniqueHandle<LPITEMIDLIST, ItemIdListFree>;

// A device context borrowed from a window must go back to that same window.
class WindowDC {
public:
    WindowDC(HWND wnd, HDC dc) noexcept : wnd_(wnd), dc_(dc) {}
    static WindowDC ofWindow(HWND wnd) noexcept { return {wnd, GetWindowDC(wnd)}; }
    static WindowDC ofClient(HWND wnd) noexcept { return {wnd, GetDC(wnd)}; }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    WindowDC(WindowDC&& o) noexcept : wnd_(o.wnd_), dc_(std::exchange(o.dc_, nullptr)) {}
    WindowDC& operator=(WindowDC&&) = delete;
    ~WindowDC() {
        if (dc_) ReleaseDC(wnd_, dc_);
    }
    HDC get() const noexcept { return dc_; }
    HWND window() const noexcept { return wnd_; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }

private:
    HWND wnd_;
    HDC dc_;
};

// Restores the previously selected object when the scope ends.
class SelectObjectScope {
public:
    SelectObjectScope(HDC dc, HGDIOBJ obj) noexcept : dc_(dc), old_(SelectObject(dc, obj)) {}
    SelectObjectScope(const SelectObjectScope&) = delete;
    SelectObjectScope& operator=(const SelectObjectScope&) = delete;
    ~SelectObjectScope() {
        if (old_) SelectObject(dc_, old_);
    }

private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace util
