// What a colour is copied and kept as, against tables written by hand: the
// web's notations, the palettes, the stored lists of colours and the
// system-wide key's text. The oklch values are those published with the
// CSS colour definitions, rounded by hand.
#include "colour_formats.h"
#include "hotkey.h"
#include "recent_colours.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace formats = picker::formats;
namespace recent = picker::recent;
namespace hotkey = picker::hotkey;

TEST(CopyAs, TheWebNotationsOfGreysPrimariesAndHuesNearAFullTurn) {
    const struct {
        COLORREF c;
        const char *hex, *rgb, *hsl, *oklch;
    } cases[] = {
        {RGB(0, 0, 0), "#000000", "rgb(0, 0, 0)", "hsl(0, 0%, 0%)", "oklch(0 0 0)"},
        {RGB(255, 255, 255), "#ffffff", "rgb(255, 255, 255)", "hsl(0, 0%, 100%)", "oklch(1 0 0)"},
        {RGB(128, 128, 128), "#808080", "rgb(128, 128, 128)", "hsl(0, 0%, 50%)", "oklch(0.6 0 0)"},
        {RGB(255, 0, 0), "#ff0000", "rgb(255, 0, 0)", "hsl(0, 100%, 50%)", "oklch(0.628 0.258 29.23)"},
        {RGB(0, 255, 0), "#00ff00", "rgb(0, 255, 0)", "hsl(120, 100%, 50%)", "oklch(0.866 0.295 142.5)"},
        {RGB(0, 0, 255), "#0000ff", "rgb(0, 0, 255)", "hsl(240, 100%, 50%)", "oklch(0.452 0.313 264.05)"},
        {RGB(0x33, 0x66, 0x99), "#336699", "rgb(51, 102, 153)", "hsl(210, 50%, 40%)", "oklch(0.499 0.099 250.43)"},
        // A hue of 359.76 degrees rounds to the full turn, which is 0; one
        // of 359.06 stays.
        {RGB(255, 0, 1), "#ff0001", "rgb(255, 0, 1)", "hsl(0, 100%, 50%)", nullptr},
        {RGB(255, 0, 4), "#ff0004", "rgb(255, 0, 4)", "hsl(359, 100%, 50%)", nullptr},
        // OKLCH hues of 359.998 (a full turn at two places) and 359.991.
        {RGB(111, 22, 60), "#6f163c", "rgb(111, 22, 60)", nullptr, "oklch(0.366 0.126 0)"},
        {RGB(82, 2, 40), "#520228", "rgb(82, 2, 40)", nullptr, "oklch(0.286 0.113 359.99)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hex);
        EXPECT_EQ(formats::cssHex(c.c), c.hex);
        EXPECT_EQ(formats::cssRgb(c.c), c.rgb);
        if (c.hsl) {
            EXPECT_EQ(formats::cssHsl(c.c), c.hsl);
        }
        if (c.oklch) {
            EXPECT_EQ(formats::cssOklch(c.c), c.oklch);
        }
    }
}

TEST(CopyAs, EveryChoiceHasItsOwnAccessKeyAndTheButtonsNotationsAreTheirText) {
    const auto choices = formats::copyChoices(RGB(0x33, 0x66, 0x99));
    // clang-format off
    const struct { const char *caption, *text; } expected[] = {
        {"CSS &hex", "#336699"}, {"&rgb()", "rgb(51, 102, 153)"}, {"h&sl()", "hsl(210, 50%, 40%)"},
        {"&oklch()", "oklch(0.499 0.099 250.43)"}, {"&Programming (= &&H)", "= &H996633"},
        {"HT&ML (=\"#\")", "=\"#996633\""}, {"He&x value", "996633"}, {"&Decimal value", "10053171"},
        {"Oc&tal", " 46263063"}, {"R&GB", " 51, 102, 153"},
    };
    // clang-format on
    ASSERT_EQ(choices.size(), std::size(expected));
    std::string keys;
    for (size_t i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE(expected[i].caption);
        EXPECT_EQ(choices[i].caption, expected[i].caption);
        EXPECT_EQ(choices[i].text, expected[i].text);
        // The letter after the one lone "&".
        const std::string& cap = choices[i].caption;
        for (size_t at = cap.find('&'); at != std::string::npos; at = cap.find('&', at + 2))
            if (cap[at + 1] != '&') keys += static_cast<char>(std::tolower(static_cast<unsigned char>(cap[at + 1])));
    }
    EXPECT_EQ(keys, "hrsopmxdtg");
}

TEST(CopyAs, DecimalsAreRoundedAndTrimmed) {
    const struct {
        double v;
        int places;
        const char* text;
    } cases[] = {{0, 3, "0"},           {0.5, 3, "0.5"},     {0.0004, 3, "0"},     {0.0006, 3, "0.001"}, {2.0, 2, "2"},
                 {29.2339, 2, "29.23"}, {359.996, 2, "360"}, {0.1006, 3, "0.101"}, {7.25, 0, "7"}};
    for (const auto& c : cases) EXPECT_EQ(formats::decimal(c.v, c.places), c.text) << c.v;
}

namespace {

// A palette read as GIMP reads one: "GIMP Palette" first; "Name:",
// "Columns:" and "#" lines skipped; every other line three whole numbers
// from 0 to 255 and a name.
struct GimpEntry {
    int r, g, b;
    std::string name;
    friend bool operator==(const GimpEntry&, const GimpEntry&) = default;
};
std::vector<GimpEntry> readGimp(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::vector<GimpEntry> entries;
    if (!std::getline(in, line) || line != "GIMP Palette") {
        ADD_FAILURE() << "no GIMP header: " << line;
        return entries;
    }
    while (std::getline(in, line)) {
        if (line.rfind("Name:", 0) == 0 || line.rfind("Columns:", 0) == 0 || line.rfind('#', 0) == 0) continue;
        std::istringstream fields(line);
        GimpEntry e{};
        if (!(fields >> e.r >> e.g >> e.b) || e.r < 0 || e.r > 255 || e.g < 0 || e.g > 255 || e.b < 0 || e.b > 255) {
            ADD_FAILURE() << "not a colour line: " << line;
            continue;
        }
        std::getline(fields >> std::ws, e.name);
        entries.push_back(e);
    }
    return entries;
}

}  // namespace

TEST(Palettes, AGimpPaletteAndCssCustomPropertiesNewestFirst) {
    const COLORREF colours[] = {RGB(0x33, 0x66, 0x99), RGB(255, 0, 0), RGB(0, 0, 0), RGB(7, 200, 42)};
    const std::vector<GimpEntry> expected = {
        {51, 102, 153, "#336699"}, {255, 0, 0, "#ff0000"}, {0, 0, 0, "#000000"}, {7, 200, 42, "#07c82a"}};
    EXPECT_EQ(readGimp(formats::gimpPalette(colours)), expected);
    EXPECT_EQ(formats::gimpPalette(colours).substr(0, 48), "GIMP Palette\nName: Ravlin recent colours\nColumns");
    EXPECT_NE(formats::gimpPalette(colours).find("#\n 51 102 153\t#336699\n255   0   0\t#ff0000\n  0   0   0\t#000000\n"
                                                 "  7 200  42\t#07c82a\n"),
              std::string::npos)
        << "GIMP's own columns";
    EXPECT_EQ(formats::cssPalette(colours),
              ":root {\n  --colour-1: #336699;\n  --colour-2: #ff0000;\n  --colour-3: #000000;\n"
              "  --colour-4: #07c82a;\n}\n");
    EXPECT_TRUE(readGimp(formats::gimpPalette({})).empty());
    EXPECT_EQ(formats::cssPalette({}), ":root {\n}\n");
}

TEST(RecentColours, StoredListsAreReadEntryByEntry) {
    const COLORREF a = RGB(0x33, 0x66, 0x99), b = RGB(0xff, 0, 0x10), c = RGB(0, 0, 0);
    const struct {
        const char* what;
        std::string stored;
        std::vector<COLORREF> history;
    } cases[] = {
        {"nothing", "", {}},
        {"one", "#336699", {a}},
        {"any case, blanks around entries", " #336699 ,#FF0010,\t#000000", {a, b, c}},
        {"lower case", "#ff0010", {b}},
        {"bad entries skipped", "#33669,336699,#33669G,#3366999,,#FF0010,red,#000000", {b, c}},
        {"each colour once, where it first stands", "#336699,#FF0010,#336699,#000000,#ff0010", {a, b, c}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(recent::parseHistory(t.stored), t.history);
    }
    // More than sixteen: the first sixteen, counting only colours that
    // parse and that are new.
    std::string many = "junk,#336699,#336699";
    std::vector<COLORREF> first16;
    for (int i = 0; i < 20; ++i) {
        const COLORREF x = RGB(i, 2 * i, 255 - i);
        many += "," + recent::listText(std::vector<COLORREF>{x});
        if (first16.size() < 15) first16.push_back(x);
    }
    first16.insert(first16.begin(), a);
    EXPECT_EQ(recent::parseHistory(many), first16);
    EXPECT_EQ(recent::listText(std::vector<COLORREF>{a, b, c}), "#336699,#FF0010,#000000");
    EXPECT_EQ(recent::listText({}), "");
}

TEST(RecentColours, APickGoesToTheFrontOnceAndSixteenStay) {
    std::vector<COLORREF> history;
    for (COLORREF c : {1u, 2u, 3u}) history = recent::withPick(history, c);
    EXPECT_EQ(history, (std::vector<COLORREF>{3, 2, 1}));
    EXPECT_EQ(recent::withPick(history, 1), (std::vector<COLORREF>{1, 3, 2})) << "picked again: to the front";
    EXPECT_EQ(recent::withPick(history, 3), (std::vector<COLORREF>{3, 2, 1})) << "already in front";
    for (COLORREF c = 10; c < 30; ++c) history = recent::withPick(history, c);
    ASSERT_EQ(history.size(), 16u);
    EXPECT_EQ(history.front(), 29u);
    EXPECT_EQ(history.back(), 14u) << "the oldest went";
}

TEST(RecentColours, TheDialogsCustomColoursFillTheirSlotsInOrder) {
    const auto slots = recent::customColours("#336699,bad,#FF0010,#336699");
    std::array<COLORREF, 16> expected{};
    expected[0] = RGB(0x33, 0x66, 0x99);
    expected[1] = RGB(0xff, 0, 0x10);
    expected[2] = RGB(0x33, 0x66, 0x99);  // a custom colour may repeat
    EXPECT_EQ(slots, expected);
    std::string seventeen;
    for (int i = 0; i < 17; ++i)
        seventeen += (i ? "," : "") + std::string("#0000") + (i < 10 ? "0" : "") + std::to_string(i);
    EXPECT_EQ(recent::customColours(seventeen)[15], RGB(0, 0, 0x15));
}

TEST(RecentColours, TwoCopiesWritingKeepEachOthersPicks) {
    testing_support::ScratchKey key("ravlin-recent-test");
    const picker::SettingsStore settingsA("ravlin-recent-test"), settingsB("ravlin-recent-test");
    const recent::Store a(settingsA, "Options"), b(settingsB, "Options");
    EXPECT_TRUE(a.history().empty());
    ASSERT_TRUE(a.add(RGB(1, 2, 3)));
    ASSERT_TRUE(b.add(RGB(4, 5, 6)));
    ASSERT_TRUE(a.add(RGB(7, 8, 9)));
    EXPECT_EQ(key.getString("History", "Options"), "#070809,#040506,#010203");
    ASSERT_TRUE(b.add(RGB(1, 2, 3)));
    EXPECT_EQ(a.history(), (std::vector<COLORREF>{RGB(1, 2, 3), RGB(7, 8, 9), RGB(4, 5, 6)}));
    // A stored list with bad entries is mended by the next pick.
    key.setString("History", "#0A0B0C,garbage,#0a0b0c", "Options");
    ASSERT_TRUE(a.add(RGB(0xff, 0xff, 0xff)));
    EXPECT_EQ(key.getString("History", "Options"), "#FFFFFF,#0A0B0C");
    ASSERT_TRUE(b.clear());
    EXPECT_TRUE(a.history().empty());
}

TEST(SystemWideKey, TheStoredTextIsReadAsModifiersAndOneKey) {
    using Kind = hotkey::Key::Kind;
    // clang-format off
    const struct {
        const char* text;
        Kind kind;
        UINT modifiers, vk;
        const char* written;
    } cases[] = {
        {"Win+Shift+P", Kind::Key, MOD_WIN | MOD_SHIFT, 'P', "Win+Shift+P"},
        {"Ctrl+Shift+F9", Kind::Key, MOD_CONTROL | MOD_SHIFT, VK_F9, "Ctrl+Shift+F9"},
        {" shift + ctrl + alt + win + f24 ", Kind::Key, MOD_CONTROL | MOD_SHIFT | MOD_ALT | MOD_WIN, VK_F24,
         "Win+Ctrl+Alt+Shift+F24"},
        {"ALT+7", Kind::Key, MOD_ALT, '7', "Alt+7"},
        {"Ctrl+a", Kind::Key, MOD_CONTROL, 'A', "Ctrl+A"},
        {"Shift+F1", Kind::Key, MOD_SHIFT, VK_F1, "Shift+F1"},
        {"none", Kind::Off, 0, 0, "none"},
        {" NONE ", Kind::Off, 0, 0, "none"},
        {"", Kind::Invalid, 0, 0, ""},
        {"P", Kind::Invalid, 0, 0, ""},               // no modifier
        {"F9", Kind::Invalid, 0, 0, ""},
        {"Shift+P", Kind::Invalid, 0, 0, ""},         // would take the capital P from every program
        {"Ctrl+Ctrl+P", Kind::Invalid, 0, 0, ""},
        {"Ctrl+F0", Kind::Invalid, 0, 0, ""},
        {"Ctrl+F25", Kind::Invalid, 0, 0, ""},
        {"Ctrl+F09", Kind::Invalid, 0, 0, ""},
        {"Ctrl+Space", Kind::Invalid, 0, 0, ""},
        {"Ctrl+", Kind::Invalid, 0, 0, ""},
        {"Ctrl++P", Kind::Invalid, 0, 0, ""},
        {"Control+P", Kind::Invalid, 0, 0, ""},
        {"Ctrl+PQ", Kind::Invalid, 0, 0, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const hotkey::Key key = hotkey::parse(c.text);
        EXPECT_EQ(key.kind, c.kind);
        if (c.kind != Kind::Key) continue;
        EXPECT_EQ(key.modifiers, c.modifiers);
        EXPECT_EQ(key.vk, c.vk);
        EXPECT_EQ(hotkey::text(key), c.written);
        const hotkey::Key again = hotkey::parse(hotkey::text(key));
        EXPECT_EQ(again.modifiers, key.modifiers);
        EXPECT_EQ(again.vk, key.vk);
    }
    EXPECT_EQ(hotkey::parse(hotkey::kDefaultText).kind, Kind::Key);
}
