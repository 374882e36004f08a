#include "colour_names.h"

#include "colour_space.h"

#include <array>
#include <cmath>
#include <iterator>
#include <string_view>
#include <utility>

namespace picker {

namespace {

// A CSS colour as the standard writes it, #RRGGBB, as a colour value.
constexpr COLORREF css(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// clang-format off
constexpr colour_names::CssColour kCss[] = {
    {"aliceblue", css(0xF0F8FF)},
    {"antiquewhite", css(0xFAEBD7)},
    {"aqua", css(0x00FFFF)},
    {"aquamarine", css(0x7FFFD4)},
    {"azure", css(0xF0FFFF)},
    {"beige", css(0xF5F5DC)},
    {"bisque", css(0xFFE4C4)},
    {"black", css(0x000000)},
    {"blanchedalmond", css(0xFFEBCD)},
    {"blue", css(0x0000FF)},
    {"blueviolet", css(0x8A2BE2)},
    {"brown", css(0xA52A2A)},
    {"burlywood", css(0xDEB887)},
    {"cadetblue", css(0x5F9EA0)},
    {"chartreuse", css(0x7FFF00)},
    {"chocolate", css(0xD2691E)},
    {"coral", css(0xFF7F50)},
    {"cornflowerblue", css(0x6495ED)},
    {"cornsilk", css(0xFFF8DC)},
    {"crimson", css(0xDC143C)},
    {"cyan", css(0x00FFFF)},
    {"darkblue", css(0x00008B)},
    {"darkcyan", css(0x008B8B)},
    {"darkgoldenrod", css(0xB8860B)},
    {"darkgray", css(0xA9A9A9)},
    {"darkgreen", css(0x006400)},
    {"darkgrey", css(0xA9A9A9)},
    {"darkkhaki", css(0xBDB76B)},
    {"darkmagenta", css(0x8B008B)},
    {"darkolivegreen", css(0x556B2F)},
    {"darkorange", css(0xFF8C00)},
    {"darkorchid", css(0x9932CC)},
    {"darkred", css(0x8B0000)},
    {"darksalmon", css(0xE9967A)},
    {"darkseagreen", css(0x8FBC8F)},
    {"darkslateblue", css(0x483D8B)},
    {"darkslategray", css(0x2F4F4F)},
    {"darkslategrey", css(0x2F4F4F)},
    {"darkturquoise", css(0x00CED1)},
    {"darkviolet", css(0x9400D3)},
    {"deeppink", css(0xFF1493)},
    {"deepskyblue", css(0x00BFFF)},
    {"dimgray", css(0x696969)},
    {"dimgrey", css(0x696969)},
    {"dodgerblue", css(0x1E90FF)},
    {"firebrick", css(0xB22222)},
    {"floralwhite", css(0xFFFAF0)},
    {"forestgreen", css(0x228B22)},
    {"fuchsia", css(0xFF00FF)},
    {"gainsboro", css(0xDCDCDC)},
    {"ghostwhite", css(0xF8F8FF)},
    {"gold", css(0xFFD700)},
    {"goldenrod", css(0xDAA520)},
    {"gray", css(0x808080)},
    {"green", css(0x008000)},
    {"greenyellow", css(0xADFF2F)},
    {"grey", css(0x808080)},
    {"honeydew", css(0xF0FFF0)},
    {"hotpink", css(0xFF69B4)},
    {"indianred", css(0xCD5C5C)},
    {"indigo", css(0x4B0082)},
    {"ivory", css(0xFFFFF0)},
    {"khaki", css(0xF0E68C)},
    {"lavender", css(0xE6E6FA)},
    {"lavenderblush", css(0xFFF0F5)},
    {"lawngreen", css(0x7CFC00)},
    {"lemonchiffon", css(0xFFFACD)},
    {"lightblue", css(0xADD8E6)},
    {"lightcoral", css(0xF08080)},
    {"lightcyan", css(0xE0FFFF)},
    {"lightgoldenrodyellow", css(0xFAFAD2)},
    {"lightgray", css(0xD3D3D3)},
    {"lightgreen", css(0x90EE90)},
    {"lightgrey", css(0xD3D3D3)},
    {"lightpink", css(0xFFB6C1)},
    {"lightsalmon", css(0xFFA07A)},
    {"lightseagreen", css(0x20B2AA)},
    {"lightskyblue", css(0x87CEFA)},
    {"lightslategray", css(0x778899)},
    {"lightslategrey", css(0x778899)},
    {"lightsteelblue", css(0xB0C4DE)},
    {"lightyellow", css(0xFFFFE0)},
    {"lime", css(0x00FF00)},
    {"limegreen", css(0x32CD32)},
    {"linen", css(0xFAF0E6)},
    {"magenta", css(0xFF00FF)},
    {"maroon", css(0x800000)},
    {"mediumaquamarine", css(0x66CDAA)},
    {"mediumblue", css(0x0000CD)},
    {"mediumorchid", css(0xBA55D3)},
    {"mediumpurple", css(0x9370DB)},
    {"mediumseagreen", css(0x3CB371)},
    {"mediumslateblue", css(0x7B68EE)},
    {"mediumspringgreen", css(0x00FA9A)},
    {"mediumturquoise", css(0x48D1CC)},
    {"mediumvioletred", css(0xC71585)},
    {"midnightblue", css(0x191970)},
    {"mintcream", css(0xF5FFFA)},
    {"mistyrose", css(0xFFE4E1)},
    {"moccasin", css(0xFFE4B5)},
    {"navajowhite", css(0xFFDEAD)},
    {"navy", css(0x000080)},
    {"oldlace", css(0xFDF5E6)},
    {"olive", css(0x808000)},
    {"olivedrab", css(0x6B8E23)},
    {"orange", css(0xFFA500)},
    {"orangered", css(0xFF4500)},
    {"orchid", css(0xDA70D6)},
    {"palegoldenrod", css(0xEEE8AA)},
    {"palegreen", css(0x98FB98)},
    {"paleturquoise", css(0xAFEEEE)},
    {"palevioletred", css(0xDB7093)},
    {"papayawhip", css(0xFFEFD5)},
    {"peachpuff", css(0xFFDAB9)},
    {"peru", css(0xCD853F)},
    {"pink", css(0xFFC0CB)},
    {"plum", css(0xDDA0DD)},
    {"powderblue", css(0xB0E0E6)},
    {"purple", css(0x800080)},
    {"rebeccapurple", css(0x663399)},
    {"red", css(0xFF0000)},
    {"rosybrown", css(0xBC8F8F)},
    {"royalblue", css(0x4169E1)},
    {"saddlebrown", css(0x8B4513)},
    {"salmon", css(0xFA8072)},
    {"sandybrown", css(0xF4A460)},
    {"seagreen", css(0x2E8B57)},
    {"seashell", css(0xFFF5EE)},
    {"sienna", css(0xA0522D)},
    {"silver", css(0xC0C0C0)},
    {"skyblue", css(0x87CEEB)},
    {"slateblue", css(0x6A5ACD)},
    {"slategray", css(0x708090)},
    {"slategrey", css(0x708090)},
    {"snow", css(0xFFFAFA)},
    {"springgreen", css(0x00FF7F)},
    {"steelblue", css(0x4682B4)},
    {"tan", css(0xD2B48C)},
    {"teal", css(0x008080)},
    {"thistle", css(0xD8BFD8)},
    {"tomato", css(0xFF6347)},
    {"turquoise", css(0x40E0D0)},
    {"violet", css(0xEE82EE)},
    {"wheat", css(0xF5DEB3)},
    {"white", css(0xFFFFFF)},
    {"whitesmoke", css(0xF5F5F5)},
    {"yellow", css(0xFFFF00)},
    {"yellowgreen", css(0x9ACD32)},
};
// clang-format on

// Below this chroma a colour is white, grey or black.
constexpr double kGreyChroma = 0.03;

// The shades of grey by OKLab lightness, each up to its upper bound.
const std::pair<double, const char*> kGreys[] = {{0.20, "black"}, {0.40, "very dark grey"}, {0.55, "dark grey"},
                                                 {0.75, "grey"},  {0.88, "light grey"},     {0.97, "very light grey"}};

// A hue family: from its first hue up to the next family's, and the
// lightness and chroma of its own typical colour, from which the words for
// lightness and chroma are measured.
struct Family {
    const char* name;
    double fromHue;
    double lightness, chroma;
};
// clang-format off
constexpr Family kFamilies[] = {
    {"pink",         345, 0.70, 0.26},
    {"red",           15, 0.63, 0.26},
    {"orange",        45, 0.75, 0.18},
    {"yellow",        75, 0.90, 0.21},
    {"yellow-green", 115, 0.85, 0.23},
    {"green",        135, 0.80, 0.29},
    {"teal",         160, 0.75, 0.20},
    {"cyan",         190, 0.80, 0.155},
    {"blue",         225, 0.55, 0.31},
    {"violet",       285, 0.55, 0.26},
    {"magenta",      310, 0.70, 0.32},
};
// clang-format on
// The dark oranges and yellows are brown, the dark magentas purple, and the
// light reds pink. Brown and purple are dark by nature: they take no word
// for light, and brown none for vivid.
constexpr Family kBrown{"brown", 0, 0.50, 0.15};
constexpr Family kPurple{"purple", 0, 0.45, 0.25};
constexpr double kBrownBelow = 0.62, kPurpleBelow = 0.58, kPinkFrom = 0.75;

// Lightness against the family's own, in OKLab lightness.
constexpr double kVeryDark = -0.30, kDark = -0.12, kLight = 0.12, kVeryLight = 0.22;
// Chroma as a share of the family's own.
constexpr double kVivid = 0.75, kGreyish = 0.45;
// A colour this light with little chroma is pale, not greyish: it is light
// or very light whatever its family.
constexpr double kPaleFrom = 0.85, kVeryPaleFrom = 0.93;

const Family& familyOf(double hue) {
    // In order of hue; pink, first, wraps round from 345 to 15.
    const Family* found = &kFamilies[0];
    for (const Family& f : std::span(kFamilies).subspan(1))
        if (hue >= f.fromHue && hue < kFamilies[0].fromHue) found = &f;
    return *found;
}

std::string joined(std::initializer_list<const char*> words) {
    std::string out;
    for (const char* w : words) {
        if (!*w) continue;
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

}  // namespace

std::string colourName(COLORREF c) {
    const colour::Oklch lch = colour::toOklch(c);
    if (lch.c < kGreyChroma) {
        for (const auto& [below, name] : kGreys)
            if (lch.l < below) return name;
        return "white";
    }
    const Family* family = &familyOf(lch.h);
    const std::string_view base = family->name;
    if ((base == "orange" || base == "yellow") && lch.l < kBrownBelow) family = &kBrown;
    if (base == "magenta" && lch.l < kPurpleBelow) family = &kPurple;
    if (base == "red" && lch.l >= kPinkFrom) family = &kFamilies[0];
    const bool darkByNature = family == &kBrown || family == &kPurple;
    const double lighter = lch.l - family->lightness, share = lch.c / family->chroma;
    const bool pale = share < kGreyish && lch.l >= kPaleFrom && !darkByNature;
    const char* lightness = "";
    if (pale)
        lightness = lch.l >= kVeryPaleFrom ? "very light" : "light";
    else if (lighter < kVeryDark)
        lightness = "very dark";
    else if (lighter < kDark)
        lightness = "dark";
    else if (lighter >= kVeryLight && !darkByNature)
        lightness = "very light";
    else if (lighter >= kLight && !darkByNature)
        lightness = "light";
    const char* chroma = "";
    if (share >= kVivid && family != &kBrown)
        chroma = "vivid";
    else if (share < kGreyish && !pale)
        chroma = "greyish";
    return joined({lightness, chroma, family->name});
}

namespace colour_names {

std::span<const CssColour> cssColours() { return kCss; }

std::optional<std::string> nearestCssName(COLORREF c) {
    // Worked out once: every new colour is measured against all of them.
    static const auto cssLab = [] {
        std::array<colour::Oklab, std::size(kCss)> lab{};
        for (size_t i = 0; i < lab.size(); ++i) lab[i] = colour::toOklab(kCss[i].value);
        return lab;
    }();
    const colour::Oklab lab = colour::toOklab(c);
    const CssColour* best = nullptr;
    double bestDistance = kCssNearness;
    for (size_t i = 0; i < std::size(kCss); ++i) {
        const CssColour& css = kCss[i];
        const double d = colour::distance(lab, cssLab[i]);
        if (d <= bestDistance && (!best || d < bestDistance)) {
            best = &css;
            bestDistance = d;
        }
    }
    if (!best) return std::nullopt;
    return std::string(best->name);
}

int contrastHundredths(double ratio) {
    // The ratio of two luminances is inexact in its last bits: 4.5 may come
    // out a hair below and must still read 4.50.
    return static_cast<int>(std::floor(ratio * 100.0 + 1e-9));
}

std::string contrastText(double ratio) {
    const int h = contrastHundredths(ratio);
    const int cents = h % 100;
    return std::to_string(h / 100) + (cents < 10 ? ".0" : ".") + std::to_string(cents) + ":1";
}

const char* contrastLevel(double ratio) {
    // Judged on the figure shown, so that text and level never disagree.
    const int h = contrastHundredths(ratio);
    if (h >= 700) return "AAA";
    if (h >= 450) return "AA";
    if (h >= 300) return "AA large";
    return "fails";
}

std::string contrastLine(COLORREF sampled, COLORREF pinned) {
    const double ratio = colour::contrastRatio(sampled, pinned);
    return contrastText(ratio) + " " + contrastLevel(ratio);
}

std::string nameLine(COLORREF c) {
    std::string line = colourName(c);
    if (const auto css = nearestCssName(c); css && *css != line) line += " (" + *css + ")";
    return line;
}

std::string contrastSentence(COLORREF sampled, COLORREF pinned) {
    const double ratio = colour::contrastRatio(sampled, pinned);
    return "contrast " + contrastText(ratio) + " with " + colourName(pinned) + ", " + contrastLevel(ratio);
}

std::string description(COLORREF c, std::optional<COLORREF> pinned) {
    std::string text = nameLine(c);
    if (pinned) text += "; " + contrastSentence(c, *pinned);
    return text;
}

int storedAverage(const std::string& text) {
    for (int side : kAverageSides)
        if (text == std::to_string(side)) return side;
    return 1;
}

int nextAverage(int side) {
    for (size_t i = 0; i + 1 < std::size(kAverageSides); ++i)
        if (kAverageSides[i] == side) return kAverageSides[i + 1];
    return kAverageSides[0];
}

COLORREF meanOf(std::span<const std::uint32_t> pixels) {
    if (pixels.empty()) return CLR_INVALID;
    std::uint64_t r = 0, g = 0, b = 0;
    for (const std::uint32_t p : pixels) {
        r += (p >> 16) & 0xFF;
        g += (p >> 8) & 0xFF;
        b += p & 0xFF;
    }
    // floor(sum / n + 1/2), in whole numbers.
    const std::uint64_t n = pixels.size();
    const auto mean = [n](std::uint64_t sum) { return static_cast<BYTE>((2 * sum + n) / (2 * n)); };
    return RGB(mean(r), mean(g), mean(b));
}

}  // namespace colour_names

}  // namespace picker
