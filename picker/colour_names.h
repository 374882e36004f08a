// What a colour is, in words, and how well it reads against another: plain
// functions over colour values, so that tables can check them without a
// window. Also the mean colour of a small square of screen pixels.
#pragma once

#include "win.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace picker {

// The colour in plain words: a hue family (red, orange, yellow, yellow-green,
// green, teal, cyan, blue, violet, purple, magenta, pink, brown; white, grey
// and black for colours with next to no chroma), led by words for lightness
// ("very dark", "dark", "light", "very light") and chroma ("greyish",
// "vivid") where they apply: "dark greyish blue", "vivid red", "light pink".
std::string colourName(COLORREF c);

namespace colour_names {

struct CssColour {
    const char* name;
    COLORREF value;
};
// The CSS named colours, both spellings of grey counted as the standard does.
std::span<const CssColour> cssColours();
// Within this distance in OKLab a CSS colour counts as close: about two of
// the smallest steps most people see.
constexpr double kCssNearness = 0.04;
// The closest CSS named colour when one lies within kCssNearness; the first in
// alphabetical order among equals (aqua before cyan, gray before grey).
std::optional<std::string> nearestCssName(COLORREF c);

// The contrast ratio cut (never rounded up) to hundredths: 4.499 is 449.
int contrastHundredths(double ratio);
// "4.49:1".
std::string contrastText(double ratio);
// The highest level of the accessibility guidelines the ratio passes: "AAA"
// (7), "AA" (4.5), "AA large" (3), else "fails".
const char* contrastLevel(double ratio);
// The line the loupe, the swatch and the text box's description share:
// "4.54:1 AA".
std::string contrastLine(COLORREF sampled, COLORREF pinned);

// "contrast 4.54:1 with white, AA": the line in words, against the pinned
// colour's name.
std::string contrastSentence(COLORREF sampled, COLORREF pinned);
// The name, and the nearest CSS colour where one is close:
// "dark greyish blue (steelblue)".
std::string nameLine(COLORREF c);
// What a screen reader hears after the value: the name line, then against a
// pinned colour "contrast 4.54:1 with white, AA".
std::string description(COLORREF c, std::optional<COLORREF> pinned);

// The sides of the sampled square: 1, 3 and 5 pixels.
constexpr int kAverageSides[] = {1, 3, 5};
// "Average" as stored: "1", "3" or "5"; anything else gives 1.
int storedAverage(const std::string& text);
// The next side after this one, back to 1 after 5.
int nextAverage(int side);
// The mean of a square of side by side pixels as a 32-bit DIB holds them
// (0x00RRGGBB, row after row): each channel's mean, halves rounded up.
COLORREF meanOf(std::span<const std::uint32_t> pixels);

}  // namespace colour_names

}  // namespace picker
