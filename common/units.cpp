#include "units.h"

#include "appearance.h"
#include "handles.h"

#include <climits>
#include <cmath>

namespace ui {

int screenDpi(int index) {
    util::WindowDC dc = util::WindowDC::ofClient(nullptr);
    const int dpi = dc ? GetDeviceCaps(dc.get(), index) : 96;
    return plausibleDpi(dpi) ? dpi : 96;
}

namespace {

// Entry points of newer systems, looked up once so that the programs still
// start where they are missing.
template <class F>
F user32Entry(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

}  // namespace

int dpiOf(HWND window) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = user32Entry<GetDpiForWindowFn>("GetDpiForWindow");
    const int dpi = getDpiForWindow && window ? static_cast<int>(getDpiForWindow(window)) : 0;
    return plausibleDpi(dpi) ? dpi : screenDpi(LOGPIXELSY);
}

int metricAt(int index, int dpi) {
    using GetSystemMetricsForDpiFn = int(WINAPI*)(int, UINT);
    static const auto forDpi = user32Entry<GetSystemMetricsForDpiFn>("GetSystemMetricsForDpi");
    const int system = screenDpi(LOGPIXELSY);
    if (dpi == system) return GetSystemMetrics(index);
    if (forDpi) return forDpi(index, static_cast<UINT>(dpi));
    return MulDiv(GetSystemMetrics(index), dpi, system);
}

void frameForClient(RECT& r, DWORD style, bool menu, DWORD exStyle, int dpi) {
    using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto forDpi = user32Entry<AdjustForDpiFn>("AdjustWindowRectExForDpi");
    if (forDpi && forDpi(&r, style, menu, exStyle, static_cast<UINT>(dpi))) return;
    AdjustWindowRectEx(&r, style, menu, exStyle);
}

namespace {
int clampToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(v);
}
}  // namespace

int roundHalfAwayFromZero(double v) { return clampToInt(std::round(v)); }

int roundHalfToEven(double v) {
    // Decided by hand rather than with std::nearbyint, so that the process's
    // rounding mode cannot change the result.
    const double lower = std::floor(v);
    const double fraction = v - lower;
    double rounded = lower;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(lower, 2.0) != 0.0)) rounded = lower + 1.0;
    return clampToInt(rounded);
}

double twipsPerPixelX() { return 1440.0 / screenDpi(LOGPIXELSX); }
double twipsPerPixelY() { return 1440.0 / screenDpi(LOGPIXELSY); }
int toPixelsX(double twips) { return roundHalfAwayFromZero(twips / twipsPerPixelX()); }
int toPixelsY(double twips) { return roundHalfAwayFromZero(twips / twipsPerPixelY()); }
double toTwipsX(int pixels) { return pixels * twipsPerPixelX(); }
double toTwipsY(int pixels) { return pixels * twipsPerPixelY(); }
int toPixels(double twips, int dpi) { return roundHalfAwayFromZero(twips * dpi / 1440.0); }
double toTwips(int pixels, int dpi) { return pixels * 1440.0 / dpi; }
double screenWidthTwips() { return toTwipsX(GetSystemMetrics(SM_CXSCREEN)); }
double screenHeightTwips() { return toTwipsY(GetSystemMetrics(SM_CYSCREEN)); }

COLORREF resolveColor(COLORREF c) {
    if ((c & 0xFF000000u) == 0x80000000u) return appearance::sysColor(static_cast<int>(c & 0xFFu));
    return c;
}

}  // namespace ui
