#include "colour_formats.h"

#include "colour_space.h"
#include "notation.h"

#include <algorithm>
#include <cmath>

namespace picker::formats {

namespace {

std::string hexPair(int v) {
    const char* digits = "0123456789abcdef";
    return {digits[(v >> 4) & 15], digits[v & 15]};
}

// Right-aligned in three columns, as GIMP writes its own palettes.
std::string column3(int v) {
    std::string s = std::to_string(v);
    return std::string(s.size() < 3 ? 3 - s.size() : 0, ' ') + s;
}

}  // namespace

std::string decimal(double v, int places) {
    // Whole numbers only: MinGW's own printf family would add some 20 KB to
    // every program for a few digits.
    long long scale = 1;
    for (int i = 0; i < places; ++i) scale *= 10;
    const long long n = std::llround(std::fabs(v) * static_cast<double>(scale));
    std::string text = (v < 0 && n != 0 ? "-" : "") + std::to_string(n / scale);
    if (places <= 0 || n % scale == 0) return text;
    std::string frac = std::to_string(n % scale);
    frac.insert(0, static_cast<size_t>(places) - frac.size(), '0');
    while (frac.back() == '0') frac.pop_back();
    return text + "." + frac;
}

std::string cssHex(COLORREF c) { return "#" + hexPair(GetRValue(c)) + hexPair(GetGValue(c)) + hexPair(GetBValue(c)); }

std::string cssRgb(COLORREF c) {
    return "rgb(" + std::to_string(GetRValue(c)) + ", " + std::to_string(GetGValue(c)) + ", " +
           std::to_string(GetBValue(c)) + ")";
}

std::string cssHsl(COLORREF c) {
    const double r = GetRValue(c) / 255.0, g = GetGValue(c) / 255.0, b = GetBValue(c) / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b}), d = hi - lo;
    const double l = (hi + lo) / 2;
    double h = 0, s = 0;
    if (d > 0) {
        s = l > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
        if (hi == r)
            h = 60 * std::fmod((g - b) / d + 6, 6);
        else if (hi == g)
            h = 60 * ((b - r) / d + 2);
        else
            h = 60 * ((r - g) / d + 4);
    }
    // A hue just short of a full turn rounds to the turn, which is 0.
    long long hue = std::llround(h);
    if (hue >= 360) hue -= 360;
    return "hsl(" + std::to_string(hue) + ", " + std::to_string(std::llround(s * 100)) + "%, " +
           std::to_string(std::llround(l * 100)) + "%)";
}

std::string cssOklch(COLORREF c) {
    const colour::Oklch o = colour::toOklch(c);
    std::string chroma = decimal(o.c, 3), hue = decimal(o.h, 2);
    // Without chroma the hue means nothing (a grey's is noise): 0.
    if (chroma == "0" || hue == "360") hue = "0";
    return "oklch(" + decimal(o.l, 3) + " " + chroma + " " + hue + ")";
}

std::vector<CopyChoice> copyChoices(COLORREF c) {
    const auto value = static_cast<int32_t>(c);
    return {
        {"CSS &hex", cssHex(c)},
        {"&rgb()", cssRgb(c)},
        {"h&sl()", cssHsl(c)},
        {"&oklch()", cssOklch(c)},
        {"&Programming (= &&H)", notationText("0", value)},
        {"HT&ML (=\"#\")", notationText("1", value)},
        {"He&x value", notationText("2", value)},
        {"&Decimal value", notationText("3", value)},
        {"Oc&tal", notationText("4", value)},
        {"R&GB", notationText("5", value)},
    };
}

std::string cssPalette(std::span<const COLORREF> colours) {
    std::string text = ":root {\n";
    int n = 0;
    for (const COLORREF c : colours) text += "  --colour-" + std::to_string(++n) + ": " + cssHex(c) + ";\n";
    return text + "}\n";
}

std::string gimpPalette(std::span<const COLORREF> colours) {
    std::string text = "GIMP Palette\nName: Ravlin recent colours\nColumns: 0\n#\n";
    for (const COLORREF c : colours)
        text +=
            column3(GetRValue(c)) + " " + column3(GetGValue(c)) + " " + column3(GetBValue(c)) + "\t" + cssHex(c) + "\n";
    return text;
}

}  // namespace picker::formats
