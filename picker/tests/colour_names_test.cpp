// Colour names, the CSS colour list, contrast figures and the area mean
// against tables written by hand: OKLab figures worked out apart from this
// code, the CSS list's published values, published contrast ratios.
#include "colour_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace names = picker::colour_names;
using picker::colourName;

namespace {

constexpr COLORREF hex(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

TEST(CssColours, TheListIsTheStandardsHundredAndFortyEight) {
    const auto list = names::cssColours();
    ASSERT_EQ(list.size(), 148U);
    std::set<std::string> seen;
    for (const auto& c : list) EXPECT_TRUE(seen.insert(c.name).second) << c.name << " twice";
    EXPECT_TRUE(std::is_sorted(list.begin(), list.end(),
                               [](const auto& a, const auto& b) { return std::string(a.name) < b.name; }));
    const auto valueOf = [&](const std::string& name) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.name == name; });
        return it == list.end() ? CLR_INVALID : it->value;
    };
    // Both spellings of grey, with one value each.
    for (const char* stem : {"", "dark", "dim", "light", "slate", "darkslate", "lightslate"}) {
        SCOPED_TRACE(stem);
        const std::string s = stem;
        ASSERT_NE(valueOf(s + "gray"), CLR_INVALID);
        EXPECT_EQ(valueOf(s + "gray"), valueOf(s + "grey"));
    }
    const struct {
        const char* name;
        std::uint32_t rgb;
    } published[] = {{"aliceblue", 0xF0F8FF},   {"black", 0x000000},
                     {"red", 0xFF0000},         {"lime", 0x00FF00},
                     {"green", 0x008000},       {"blue", 0x0000FF},
                     {"steelblue", 0x4682B4},   {"rebeccapurple", 0x663399},
                     {"goldenrod", 0xDAA520},   {"cyan", 0x00FFFF},
                     {"aqua", 0x00FFFF},        {"fuchsia", 0xFF00FF},
                     {"darkgrey", 0xA9A9A9},    {"lightgoldenrodyellow", 0xFAFAD2},
                     {"yellowgreen", 0x9ACD32}, {"white", 0xFFFFFF}};
    for (const auto& p : published) EXPECT_EQ(valueOf(p.name), hex(p.rgb)) << p.name;
}

TEST(CssColours, TheNearestNameOnlyWhenClose) {
    // Every listed colour finds itself, or the first name of the same value.
    const auto list = names::cssColours();
    for (const auto& c : list) {
        const auto found = names::nearestCssName(c.value);
        ASSERT_TRUE(found) << c.name;
        const auto first = std::find_if(list.begin(), list.end(), [&](const auto& o) { return o.value == c.value; });
        EXPECT_EQ(*found, first->name);
    }
    // OKLab distances to the nearest listed colour, worked out apart.
    const struct {
        std::uint32_t rgb;
        const char* nearest;  // null: none within 0.04
    } rows[] = {
        {0x4783B5, "steelblue"},  // 0.003
        {0x4A86B8, "steelblue"},  // 0.013
        {0xF00000, "red"},        // 0.030
        {0x747474, "dimgray"},    // 0.038
        {0x808081, "gray"},       // 0.002
        {0xE80000, nullptr},      // crimson at 0.043
        {0x996633, nullptr},      // sienna at 0.049
        {0x336699, nullptr},      // steelblue at 0.089
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.rgb);
        const auto found = names::nearestCssName(hex(r.rgb));
        if (r.nearest) {
            ASSERT_TRUE(found);
            EXPECT_EQ(*found, r.nearest);
        } else {
            EXPECT_FALSE(found) << *found;
        }
    }
}

TEST(ColourNames, EveryFamilyWithItsLightnessAndChromaWords) {
    const struct {
        std::uint32_t rgb;
        const char* name;
    } rows[] = {
        // The primaries and secondaries.
        {0xFF0000, "vivid red"},
        {0x00FF00, "vivid green"},
        {0x0000FF, "vivid blue"},
        {0xFFFF00, "vivid yellow"},
        {0x00FFFF, "vivid cyan"},
        {0xFF00FF, "vivid magenta"},
        // No chroma: by lightness alone.
        {0x000000, "black"},
        {0x1A1A1A, "very dark grey"},
        {0x696969, "dark grey"},
        {0x808080, "grey"},
        {0xC0C0C0, "light grey"},
        {0xDCDCDC, "very light grey"},
        {0xF8F8F8, "white"},
        {0xFFFFFF, "white"},
        // Near the chroma threshold of 0.03: lavender 0.027 and 8E7878 0.027
        // are grey, slategray 0.031 and 906E6E 0.043 are not.
        {0xE6E6FA, "very light grey"},
        {0x8E7878, "grey"},
        {0x708090, "greyish blue"},
        {0x906E6E, "greyish red"},
        // Each family, and the words for lightness and chroma (CSS values).
        {0x800000, "dark red"},
        {0x400000, "very dark greyish red"},
        {0xBC8F8F, "greyish red"},
        {0xFFA500, "vivid orange"},
        {0xFFDAB9, "light orange"},
        {0xDEB887, "greyish orange"},
        {0xDAA520, "dark yellow"},
        {0xF0E68C, "yellow"},
        {0xF5F5DC, "very light yellow"},
        {0x9ACD32, "vivid yellow-green"},
        {0x6B8E23, "dark yellow-green"},
        {0x556B2F, "very dark greyish yellow-green"},
        {0x008000, "dark green"},
        {0x006400, "very dark green"},
        {0x8FBC8F, "greyish green"},
        {0x20B2AA, "teal"},
        {0x7FFFD4, "light teal"},
        {0x008080, "dark cyan"},
        {0xE0FFFF, "very light cyan"},
        {0x2F4F4F, "very dark greyish cyan"},
        {0x4682B4, "greyish blue"},
        {0x336699, "greyish blue"},
        {0x000080, "dark blue"},
        {0x0000CD, "dark vivid blue"},
        {0x6495ED, "light blue"},
        {0x87CEEB, "very light greyish blue"},
        {0x8A2BE2, "vivid violet"},
        {0x4B0082, "dark violet"},
        {0x663399, "violet"},
        {0x800080, "vivid purple"},
        {0xDA70D6, "magenta"},
        {0xDDA0DD, "greyish magenta"},
        {0xD8BFD8, "light greyish magenta"},
        {0xFF1493, "vivid pink"},
        {0xFFC0CB, "light pink"},
        {0xFFE4E1, "very light pink"},
        {0xC71585, "dark vivid pink"},
        {0x996633, "brown"},
        {0x8B4513, "brown"},
        {0x552200, "dark brown"},
        {0x808000, "brown"},
    };
    for (const auto& r : rows) EXPECT_EQ(colourName(hex(r.rgb)), r.name) << std::hex << r.rgb;
}

TEST(ColourNames, TheNameLineAndTheScreenReadersDescription) {
    EXPECT_EQ(names::nameLine(hex(0x4682B4)), "greyish blue (steelblue)");
    EXPECT_EQ(names::nameLine(hex(0x336699)), "greyish blue");
    EXPECT_EQ(names::nameLine(hex(0xFFFFFF)), "white") << "not white (white)";
    EXPECT_EQ(names::description(hex(0xFF0000), std::nullopt), "vivid red (red)");
    EXPECT_EQ(names::description(hex(0x767676), hex(0xFFFFFF)), "grey (gray); contrast 4.54:1 with white, AA");
}

TEST(Contrast, PublishedPairsAndTheCutToHundredths) {
    const struct {
        std::uint32_t a, b;
        const char* line;
    } pairs[] = {
        {0x000000, 0xFFFFFF, "21.00:1 AAA"},     {0xFFFFFF, 0x000000, "21.00:1 AAA"},
        {0x767676, 0xFFFFFF, "4.54:1 AA"},       {0x777777, 0xFFFFFF, "4.47:1 AA large"},
        {0x595959, 0xFFFFFF, "7.00:1 AAA"},      {0x949494, 0x000000, "6.92:1 AA"},
        {0xFF0000, 0xFFFFFF, "3.99:1 AA large"}, {0x888888, 0xFFFFFF, "3.54:1 AA large"},
        {0x336699, 0x336699, "1.00:1 fails"},
    };
    for (const auto& p : pairs) EXPECT_EQ(names::contrastLine(hex(p.a), hex(p.b)), p.line) << std::hex << p.a;
    const struct {
        double ratio;
        const char* text;
        const char* level;
    } cuts[] = {
        {4.499, "4.49:1", "AA large"}, {4.5, "4.50:1", "AA"},      {4.5 - 1e-12, "4.50:1", "AA"},
        {6.999, "6.99:1", "AA"},       {7.0, "7.00:1", "AAA"},     {3.0, "3.00:1", "AA large"},
        {2.999, "2.99:1", "fails"},    {1.0, "1.00:1", "fails"},   {1.05, "1.05:1", "fails"},
        {21.0, "21.00:1", "AAA"},      {12.349, "12.34:1", "AAA"},
    };
    for (const auto& c : cuts) {
        SCOPED_TRACE(c.ratio);
        EXPECT_EQ(names::contrastText(c.ratio), c.text);
        EXPECT_STREQ(names::contrastLevel(c.ratio), c.level);
    }
}

TEST(Average, StoredSideStepsAndTheMean) {
    const struct {
        const char* text;
        int side;
    } stored[] = {{"1", 1}, {"3", 3}, {"5", 5}, {"", 1}, {"2", 1}, {"7", 1}, {"03", 1}, {" 3", 1}, {"3 ", 1}, {"x", 1}};
    for (const auto& s : stored) EXPECT_EQ(names::storedAverage(s.text), s.side) << '"' << s.text << '"';
    EXPECT_EQ(names::nextAverage(1), 3);
    EXPECT_EQ(names::nextAverage(3), 5);
    EXPECT_EQ(names::nextAverage(5), 1);
    EXPECT_EQ(names::nextAverage(4), 1);

    // A 3 x 3 one-pixel checkerboard: 5 of #204060, 4 of #E0C0A0.
    // red (5*32 + 4*224) / 9 = 117.3, green (5*64 + 4*192) / 9 = 120.9,
    // blue (5*96 + 4*160) / 9 = 124.4.
    const auto checkerboard = [](size_t count) {
        std::vector<std::uint32_t> board(count);
        for (size_t i = 0; i < count; ++i) board[i] = i % 2 ? 0xE0C0A0 : 0x204060;
        return board;
    };
    EXPECT_EQ(names::meanOf(checkerboard(9)), RGB(117, 121, 124));
    // 5 x 5: 13 dark, 12 light: red (13*32 + 12*224) / 25 = 124.16,
    // green (13*64 + 12*192) / 25 = 125.44, blue (13*96 + 12*160) / 25 = 126.72.
    EXPECT_EQ(names::meanOf(checkerboard(25)), RGB(124, 125, 127));
    // Halves go up, in every channel.
    const std::vector<std::uint32_t> halves = {0x000000, 0x010101};
    EXPECT_EQ(names::meanOf(halves), RGB(1, 1, 1));
    const std::vector<std::uint32_t> third = {0x000000, 0x000000, 0x010203};
    EXPECT_EQ(names::meanOf(third), RGB(0, 1, 1));
    const std::vector<std::uint32_t> one = {0x336699};
    EXPECT_EQ(names::meanOf(one), RGB(0x33, 0x66, 0x99));
    const std::vector<std::uint32_t> bright(25, 0xFFFFFF);
    EXPECT_EQ(names::meanOf(bright), RGB(255, 255, 255));
}
