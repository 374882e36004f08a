#include "units.h"

#include "handles.h"

#include <climits>
#include <cmath>

namespace ui {

int screenDpi(int index) {
    util::WindowDC dc = util::WindowDC::ofClient(nullptr);
    const int dpi = dc ? GetDeviceCaps(dc.get(), index) : 96;
    return dpi > 0 ? dpi : 96;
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
double screenWidthTwips() { return toTwipsX(GetSystemMetrics(SM_CXSCREEN)); }
double screenHeightTwips() { return toTwipsY(GetSystemMetrics(SM_CYSCREEN)); }

COLORREF resolveColor(COLORREF c) {
    if ((c & 0xFF000000u) == 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFFu));
    return c;
}

}  // namespace ui
