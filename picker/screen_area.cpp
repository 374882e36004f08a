#include "screen_area.h"

#include "colour_names.h"

#include <algorithm>
#include <array>
#include <span>

namespace picker {

namespace {

constexpr int kLargestSide = 5;
constexpr size_t kLargestArea = size_t{kLargestSide} * size_t{kLargestSide};

}  // namespace

COLORREF ScreenArea::mean(HDC screen, POINT centre, int side) {
    side = std::clamp(side, 1, kLargestSide);
    if (dib_.width() != side && !dib_.create(side, side)) return CLR_INVALID;
    // Only what lies on the pointer's monitor counts: beside it, at an edge
    // or in a gap between monitors, is no screen at all.
    const int half = side / 2;
    RECT square{centre.x - half, centre.y - half, centre.x + half + 1, centre.y + half + 1};
    if (!monitor_ || !PtInRect(&*monitor_, centre)) {
        monitor_.reset();
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        const HMONITOR monitor = MonitorFromPoint(centre, MONITOR_DEFAULTTONULL);
        if (!monitor || !GetMonitorInfoA(monitor, &mi)) return CLR_INVALID;
        monitor_ = mi.rcMonitor;
    }
    RECT inside{};
    if (!IntersectRect(&inside, &square, &*monitor_)) return CLR_INVALID;
    // Only that part is copied: a copy reaching beyond the screen may copy
    // nothing at all.
    if (!BitBlt(dib_.dc(), inside.left - square.left, inside.top - square.top, inside.right - inside.left,
                inside.bottom - inside.top, screen, inside.left, inside.top, SRCCOPY))
        return CLR_INVALID;
    GdiFlush();
    std::array<std::uint32_t, kLargestArea> pixels{};
    size_t n = 0;
    for (long y = inside.top; y < inside.bottom; ++y)
        for (long x = inside.left; x < inside.right; ++x)
            pixels[n++] = dib_.bits()[static_cast<size_t>((y - square.top) * side + (x - square.left))];
    return colour_names::meanOf(std::span(pixels).first(n));
}

}  // namespace picker
