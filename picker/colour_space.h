// A colour value as the eye and the accessibility guidelines see it: sRGB's
// relative luminance and contrast ratio, and the OKLab space (Björn
// Ottosson's), whose equal distances look equally different.
#pragma once

#include "win.h"

namespace picker::colour {

// One sRGB channel (0 to 255) as linear light, 0 to 1.
double linearChannel(int v);
// Relative luminance as the accessibility guidelines define it, 0 to 1.
double relativeLuminance(COLORREF c);
// (L1 + 0.05) / (L2 + 0.05), the lighter over the darker: 1 to 21.
double contrastRatio(COLORREF a, COLORREF b);

struct Oklab {
    double l, a, b;  // lightness 0 to 1; a green-red, b blue-yellow
};
struct Oklch {
    double l, c, h;  // lightness 0 to 1, chroma, hue in degrees [0, 360)
};
Oklab toOklab(COLORREF c);
Oklch toOklch(COLORREF c);
// Euclidean distance in OKLab: about 0.02 is the smallest step most people see.
double distance(const Oklab& x, const Oklab& y);

}  // namespace picker::colour
