#include "screen_area.h"

#include "colour_names.h"

#include <algorithm>
#include <array>
#include <span>

namespace picker {

namespace {

constexpr int kLargestSide = 5;

}  // namespace

ScreenArea::~ScreenArea() {
    if (dc_ && old_) SelectObject(dc_.get(), old_);
}

COLORREF ScreenArea::mean(HDC screen, POINT centre, int side) {
    side = std::clamp(side, 1, kLargestSide);
    if (!dc_ || side_ != side) {
        if (dc_ && old_) SelectObject(dc_.get(), old_);
        old_ = nullptr;
        bits_ = nullptr;
        side_ = 0;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = side;
        bi.bmiHeader.biHeight = -side;  // top-down: row by row from the top
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bitmap_.reset(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        dc_.reset(CreateCompatibleDC(nullptr));
        if (!bitmap_ || !dc_ || !bits) return CLR_INVALID;
        old_ = SelectObject(dc_.get(), bitmap_.get());
        bits_ = static_cast<const std::uint32_t*>(bits);
        side_ = side;
    }
    // Only what lies on the pointer's monitor counts: beside it, at an edge
    // or in a gap between monitors, is no screen at all.
    const int half = side / 2;
    RECT square{centre.x - half, centre.y - half, centre.x + half + 1, centre.y + half + 1};
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    const HMONITOR monitor = MonitorFromPoint(centre, MONITOR_DEFAULTTONULL);
    if (!monitor || !GetMonitorInfoA(monitor, &mi)) return CLR_INVALID;
    RECT inside{};
    if (!IntersectRect(&inside, &square, &mi.rcMonitor)) return CLR_INVALID;
    // Only that part is copied: a copy reaching beyond the screen may copy
    // nothing at all.
    if (!BitBlt(dc_.get(), inside.left - square.left, inside.top - square.top, inside.right - inside.left,
                inside.bottom - inside.top, screen, inside.left, inside.top, SRCCOPY))
        return CLR_INVALID;
    GdiFlush();
    std::array<std::uint32_t, kLargestSide * kLargestSide> pixels{};
    size_t n = 0;
    for (long y = inside.top; y < inside.bottom; ++y)
        for (long x = inside.left; x < inside.right; ++x)
            pixels[n++] = bits_[static_cast<size_t>((y - square.top) * side + (x - square.left))];
    return colour_names::meanOf(std::span(pixels).first(n));
}

}  // namespace picker
