// Move-only owners for the Win32 handles a routine takes, so that every early
// return still gives the handle back. Every kind owned by these programs has
// its owner here; a handle given back by something other than a close call of
// its own (a DC to its window, a paint DC to EndPaint) has a class of its own.
#pragma once

#include "late_bound.h"
#include "win.h"

#include <utility>

namespace util {

// One rule for what an owner holds: a valid handle or nothing. Null is never
// a handle, nor the value a kind's Close names as its own "invalid" (kernel
// handles: INVALID_HANDLE_VALUE); an owner given one holds nothing, so get()
// then answers null and nothing is ever closed twice or closed at all.
template <typename H, typename Close>
class UniqueHandle {
public:
    static bool isValid(H h) noexcept {
        if constexpr (requires { Close::invalid(); })
            return h != H{} && h != Close::invalid();
        else
            return h != H{};
    }

    UniqueHandle() noexcept = default;
    explicit UniqueHandle(H h) noexcept : h_(isValid(h) ? h : H{}) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& o) noexcept : h_(std::exchange(o.h_, H{})) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        if (this != &o) reset(std::exchange(o.h_, H{}));
        return *this;
    }
    ~UniqueHandle() { reset(); }

    H get() const noexcept { return isValid(h_) ? h_ : H{}; }
    H release() noexcept { return isValid(h_) ? std::exchange(h_, H{}) : (h_ = H{}); }
    void reset(H h = H{}) noexcept {
        if (!isValid(h)) h = H{};
        if (isValid(h_) && h_ != h) Close{}(h_);
        h_ = h;
    }
    // For out-parameters of creating calls; whatever was held is closed first.
    // An invalid value the call writes counts as nothing, and is never closed.
    H* put() noexcept {
        reset();
        return &h_;
    }
    explicit operator bool() const noexcept { return isValid(h_); }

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
    static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
    void operator()(HANDLE h) const noexcept { CloseHandle(h); }
};
struct DcDelete {
    void operator()(HDC dc) const noexcept { DeleteDC(dc); }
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
using UniqueBitmap = UniqueHandle<HBITMAP, GdiClose>;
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

// The DC of one WM_PAINT: BeginPaint when made, EndPaint when the scope ends,
// whatever the painting in between does.
class PaintDC {
public:
    explicit PaintDC(HWND wnd) noexcept : wnd_(wnd), dc_(BeginPaint(wnd, &ps_)) {}
    PaintDC(const PaintDC&) = delete;
    PaintDC& operator=(const PaintDC&) = delete;
    ~PaintDC() { EndPaint(wnd_, &ps_); }
    HDC get() const noexcept { return dc_; }
    const RECT& dirty() const noexcept { return ps_.rcPaint; }
    explicit operator bool() const noexcept { return dc_ != nullptr; }

private:
    HWND wnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// A memory DC and the bitmap it draws into, both owned: the bitmap stays
// selected while they live, and the DC's own one goes back in before either
// is deleted (a bitmap still selected into a DC is never freed).
class MemoryDC {
public:
    MemoryDC() noexcept = default;
    // A DC like `like` (the screen's when null) drawing into `bitmap`.
    MemoryDC(HDC like, HBITMAP bitmap) noexcept : dc_(CreateCompatibleDC(like)), bitmap_(bitmap) {
        if (dc_ && bitmap_) old_ = SelectObject(dc_.get(), bitmap_.get());
    }
    MemoryDC(const MemoryDC&) = delete;
    MemoryDC& operator=(const MemoryDC&) = delete;
    MemoryDC(MemoryDC&& o) noexcept
        : dc_(std::move(o.dc_)), bitmap_(std::move(o.bitmap_)), old_(std::exchange(o.old_, nullptr)) {}
    MemoryDC& operator=(MemoryDC&& o) noexcept {
        if (this != &o) {
            putBack();
            dc_ = std::move(o.dc_);
            bitmap_ = std::move(o.bitmap_);
            old_ = std::exchange(o.old_, nullptr);
        }
        return *this;
    }
    ~MemoryDC() { putBack(); }
    HDC get() const noexcept { return dc_.get(); }
    HBITMAP bitmap() const noexcept { return bitmap_.get(); }
    explicit operator bool() const noexcept { return dc_ && bitmap_ && old_; }

private:
    void putBack() noexcept {
        if (dc_ && old_) SelectObject(dc_.get(), old_);
        old_ = nullptr;
    }
    UniqueHandle<HDC, DcDelete> dc_;
    UniqueBitmap bitmap_;
    HGDIOBJ old_ = nullptr;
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
