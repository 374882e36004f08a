#include "monitors.h"

#include <algorithm>

namespace monitors {

namespace {

BOOL CALLBACK addWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info))
        reinterpret_cast<std::vector<WorkArea>*>(data)->push_back(
            {info.rcWork, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    return TRUE;
}

// The one-dimensional version of centring: where a span of `size` starts in
// [from, to).
long centredStart(long size, long from, long to) {
    if (size >= to - from) return from;
    return from + (to - from - size) / 2;
}

}  // namespace

std::vector<WorkArea> workAreas() {
    std::vector<WorkArea> areas;
    EnumDisplayMonitors(nullptr, nullptr, addWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

RECT centredIn(const RECT& window, const RECT& area) {
    const long w = window.right - window.left, h = window.bottom - window.top;
    const long left = centredStart(w, area.left, area.right), top = centredStart(h, area.top, area.bottom);
    return RECT{left, top, left + w, top + h};
}

bool usable(const RECT& window, std::span<const WorkArea> areas, int grab) {
    const long needX = std::min<long>(grab, window.right - window.left);
    const long needY = std::min<long>(grab, window.bottom - window.top);
    return std::any_of(areas.begin(), areas.end(), [&](const WorkArea& a) {
        const long sharedX = std::min(window.right, a.rect.right) - std::max(window.left, a.rect.left);
        const long sharedY = std::min(window.bottom, a.rect.bottom) - std::max(window.top, a.rect.top);
        return sharedX > 0 && sharedY > 0 && sharedX >= needX && sharedY >= needY;
    });
}

RECT usablePlace(const RECT& window, std::span<const WorkArea> areas, int grab) {
    if (areas.empty() || usable(window, areas, grab)) return window;
    const auto primary = std::find_if(areas.begin(), areas.end(), [](const WorkArea& a) { return a.primary; });
    return centredIn(window, (primary != areas.end() ? *primary : areas.front()).rect);
}

RECT workAreaOf(HWND window) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info))
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &info.rcWork, 0);
    return info.rcWork;
}

void centreOnMonitorOf(HWND window, HWND reference) {
    const RECT area = workAreaOf(reference ? reference : window);
    // Arriving on a monitor of another DPI resizes the window, off centre:
    // the second pass centres it at its new size.
    for (int pass = 0; pass < 2; ++pass) {
        RECT r{};
        if (!GetWindowRect(window, &r)) return;
        const RECT to = centredIn(r, area);
        if (to.left == r.left && to.top == r.top) return;
        SetWindowPos(window, nullptr, to.left, to.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

}  // namespace monitors
