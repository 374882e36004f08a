// What the colour picker's window tests share: a window of known one-pixel
// patterns on the real screen, to sample and read back, and modifier keys
// held for the thread's key state.
#pragma once

#include "test_support.h"
#include "win.h"

namespace picker_tests {

// A window of the test's own with one-pixel patterns at known places, in
// client pixels: left half a checkerboard of two colours, right half a grey
// ground crossed by a one-pixel vertical and a one-pixel horizontal line.
class Patterns {
public:
    static constexpr int kSize = 240;
    static constexpr COLORREF kDark = RGB(0x20, 0x40, 0x60), kLight = RGB(0xE0, 0xC0, 0xA0);
    static constexpr COLORREF kGround = RGB(0x80, 0x80, 0x80), kLine = RGB(0xFF, 0x00, 0x00);
    static constexpr int kLineX = 180, kLineY = 60;

    Patterns(int x, int y) : x_(x), y_(y) {
        swapped() = false;
        WNDCLASSA wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "LoupeTestPatterns";
        RegisterClassA(&wc);
        wnd_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "LoupeTestPatterns", "", WS_POPUP,
                               x, y, kSize, kSize, nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(wnd_, SW_SHOWNOACTIVATE);
        UpdateWindow(wnd_);
        testing_support::settle();
    }
    ~Patterns() {
        DestroyWindow(wnd_);
        UnregisterClassA("LoupeTestPatterns", GetModuleHandleA(nullptr));
    }
    Patterns(const Patterns&) = delete;
    Patterns& operator=(const Patterns&) = delete;

    // The colour at a screen point inside the window.
    COLORREF at(int sx, int sy) const { return colourAt(sx - x_, sy - y_); }
    POINT screen(int cx, int cy) const { return {x_ + cx, y_ + cy}; }
    HWND hwnd() const { return wnd_; }

    static COLORREF colourAt(int x, int y) {
        if (x < kSize / 2) return ((x + y) % 2 != 0) != swapped() ? kLight : kDark;
        return x == kLineX || y == kLineY ? kLine : kGround;
    }
    // Paints the checkerboard's two colours the other way round, now.
    void swapSquares() {
        swapped() = !swapped();
        InvalidateRect(wnd_, nullptr, FALSE);
        UpdateWindow(wnd_);
    }

private:
    static bool& swapped() {
        static bool s = false;
        return s;
    }
    static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_PAINT) {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(w, &ps);
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) SetPixelV(dc, x, y, colourAt(x, y));
            EndPaint(w, &ps);
            return 0;
        }
        if (msg == WM_ERASEBKGND) return 1;
        if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
        return DefWindowProcA(w, msg, wp, lp);
    }
    int x_, y_;
    HWND wnd_;
};

// Holds Shift or Ctrl down for this thread's key state while it lives.
class HeldKey {
public:
    explicit HeldKey(int vk) : vk_(vk) { set(0x80); }
    ~HeldKey() { set(0); }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    void set(BYTE state) const {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[vk_] = state;
        SetKeyboardState(keys);
    }
    int vk_;
};

}  // namespace picker_tests
