#include "colour_space.h"

#include <cmath>
#include <numbers>

namespace picker::colour {

double linearChannel(int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
}

double relativeLuminance(COLORREF c) {
    return 0.2126 * linearChannel(GetRValue(c)) + 0.7152 * linearChannel(GetGValue(c)) +
           0.0722 * linearChannel(GetBValue(c));
}

double contrastRatio(COLORREF a, COLORREF b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return la >= lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

Oklab toOklab(COLORREF c) {
    const double r = linearChannel(GetRValue(c)), g = linearChannel(GetGValue(c)), b = linearChannel(GetBValue(c));
    // Linear sRGB to the cone-like LMS responses, then their cube roots.
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return Oklab{0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
                 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
                 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Oklch toOklch(COLORREF c) {
    const Oklab lab = toOklab(c);
    double h = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    if (h < 0) h += 360.0;
    if (h >= 360.0) h -= 360.0;
    return Oklch{lab.l, std::hypot(lab.a, lab.b), h};
}

double distance(const Oklab& x, const Oklab& y) {
    return std::sqrt(std::pow(x.l - y.l, 2) + std::pow(x.a - y.a, 2) + std::pow(x.b - y.b, 2));
}

}  // namespace picker::colour
