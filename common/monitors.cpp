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

bool captionShown(const RECT& window, int caption, std::span<const WorkArea> areas) {
    const RECT bar{window.left, window.top, window.right, window.top + std::max(caption, 1)};
    if (bar.right <= bar.left) return true;
    // Every edge of every area cuts the bar into cells that lie wholly inside
    // an area or wholly outside all of them: each cell is checked at its
    // top left corner.
    std::vector<long> xs{bar.left, bar.right}, ys{bar.top, bar.bottom};
    for (const WorkArea& a : areas) {
        for (long x : {a.rect.left, a.rect.right})
            if (x > bar.left && x < bar.right) xs.push_back(x);
        for (long y : {a.rect.top, a.rect.bottom})
            if (y > bar.top && y < bar.bottom) ys.push_back(y);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        if (xs[i] == xs[i + 1]) continue;
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            if (ys[j] == ys[j + 1]) continue;
            const bool covered = std::any_of(areas.begin(), areas.end(), [&](const WorkArea& a) {
                return xs[i] >= a.rect.left && xs[i] < a.rect.right && ys[j] >= a.rect.top && ys[j] < a.rect.bottom;
            });
            if (!covered) return false;
        }
    }
    return true;
}

RECT placeWithCaptionShown(const RECT& window, int caption, std::span<const WorkArea> areas) {
    if (areas.empty() || captionShown(window, caption, areas)) return window;
    const auto shared = [&](const WorkArea& a) {
        const long x = std::min(window.right, a.rect.right) - std::max(window.left, a.rect.left);
        const long y = std::min(window.bottom, a.rect.bottom) - std::max(window.top, a.rect.top);
        return x > 0 && y > 0 ? static_cast<long long>(x) * y : 0LL;
    };
    const auto best = std::max_element(areas.begin(), areas.end(),
                                       [&](const WorkArea& a, const WorkArea& b) { return shared(a) < shared(b); });
    if (shared(*best) == 0) {
        const auto primary = std::find_if(areas.begin(), areas.end(), [](const WorkArea& a) { return a.primary; });
        return centredIn(window, (primary != areas.end() ? *primary : areas.front()).rect);
    }
    const RECT& a = best->rect;
    const long w = window.right - window.left, h = window.bottom - window.top;
    const long left = w >= a.right - a.left ? a.left : std::clamp<long>(window.left, a.left, a.right - w);
    const long top = caption >= a.bottom - a.top ? a.top : std::clamp<long>(window.top, a.top, a.bottom - caption);
    return RECT{left, top, left + w, top + h};
}

namespace {
RECT workAreaOfMonitor(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(monitor, &info)) SystemParametersInfoA(SPI_GETWORKAREA, 0, &info.rcWork, 0);
    return info.rcWork;
}
}  // namespace

RECT workAreaOf(HWND window) { return workAreaOfMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST)); }

RECT workAreaAt(POINT p) { return workAreaOfMonitor(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST)); }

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
