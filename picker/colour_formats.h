// The texts a colour is copied as: the web's notations beside the six of the
// option buttons, and the recent colours as a palette. Plain functions, so
// that each can be checked against a table without a window.
#pragma once

#include "win.h"

#include <span>
#include <string>
#include <vector>

namespace picker::formats {

// A non-negative number rounded to `places` decimals (halves away from
// zero), without trailing zeros: 0.5 -> "0.5", 2.0 -> "2".
std::string decimal(double v, int places);

std::string cssHex(COLORREF c);    // "#336699"
std::string cssRgb(COLORREF c);    // "rgb(51, 102, 153)"
std::string cssHsl(COLORREF c);    // "hsl(210, 50%, 40%)"
std::string cssOklch(COLORREF c);  // "oklch(0.499 0.099 250.43)"; a grey's hue is 0

// One "Copy as" choice: its menu caption (with its access key marked by
// "&") and the text it copies.
struct CopyChoice {
    std::string caption;
    std::string text;
};
// The web's four notations, then the six of the option buttons (exactly
// the text each shows), in menu order.
std::vector<CopyChoice> copyChoices(COLORREF c);

// Recent colours, newest first, as CSS custom properties in a rule for the
// document's root: "--colour-1: #336699;" and so on.
std::string cssPalette(std::span<const COLORREF> colours);
// The same as a GIMP palette (GIMP and Inkscape read it): the header, then
// one "R G B name" line a colour, the name its CSS hex.
std::string gimpPalette(std::span<const COLORREF> colours);

}  // namespace picker::formats
