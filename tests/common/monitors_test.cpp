// Places on a desktop of several monitors: the pure rules with tables of
// made-up monitors, and centring a real window under Wine.
#include "monitors.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using monitors::WorkArea;

static std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
static bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

// A laptop's screen as the main monitor (its taskbar at the bottom), and a
// second monitor left of and above it, with negative coordinates.
const std::vector<WorkArea> kTwo = {
    {.rect = {0, 0, 1366, 728}, .primary = true},
    {.rect = {-1920, -312, 0, 1048}, .primary = false},
};

TEST(MonitorPlaces, CentredKeepsTheSizeAndTheTopLeftOfAWindowTooLarge) {
    const struct {
        RECT window, area, expected;
    } rows[] = {
        {{5, 5, 105, 55}, {0, 0, 1000, 700}, {450, 325, 550, 375}},
        {{0, 0, 100, 50}, {-1920, -312, 0, 1048}, {-1010, 343, -910, 393}},
        {{0, 0, 101, 51}, {0, 0, 1000, 700}, {449, 324, 550, 375}},    // an odd size: the spare pixel right and below
        {{0, 0, 1200, 50}, {0, 0, 1000, 700}, {0, 325, 1200, 375}},    // wider than the area: left edge inside
        {{0, 0, 100, 900}, {10, 20, 1000, 700}, {455, 20, 555, 920}},  // taller: caption inside
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "window " << row.window << " in " << row.area);
        EXPECT_EQ(monitors::centredIn(row.window, row.area), row.expected);
    }
}

// A restored window keeps its whole caption bar on the work areas: kept
// exactly where it is, else moved down and in no further than needed.
TEST(MonitorPlaces, ARestoredWindowKeepsItsWholeCaptionBarOnTheWorkAreas) {
    constexpr int kCaption = 30;
    const struct {
        const char* what;
        RECT window, expected;
        bool shown;
    } rows[] = {
        {"whole on the main monitor", {100, 100, 300, 280}, {100, 100, 300, 280}, true},
        {"caption at the very top", {100, 0, 300, 180}, {100, 0, 300, 180}, true},
        {"caption across both monitors", {-100, 100, 100, 280}, {-100, 100, 100, 280}, true},
        {"the window's lower part below the work area", {100, 690, 300, 870}, {100, 690, 300, 870}, true},
        {"above the top, the caption off the screen", {100, -150, 300, 30}, {100, 0, 300, 180}, false},
        {"one pixel of the caption above the top", {100, -1, 300, 179}, {100, 0, 300, 180}, false},
        {"caption on the taskbar", {100, 710, 300, 890}, {100, 698, 300, 878}, false},
        {"partly off the right edge", {1300, 100, 1500, 280}, {1166, 100, 1366, 280}, false},
        {"off the right edge and above the top", {1300, -50, 1500, 130}, {1166, 0, 1366, 180}, false},
        // Left of the main monitor the second one reaches higher: only the
        // part of the caption above the main monitor's top is off.
        {"above the main monitor, its left end over the second", {-50, -100, 150, 80}, {0, 0, 200, 180}, false},
        {"above the second monitor", {-1500, -400, -1300, -220}, {-1500, -312, -1300, -132}, false},
        {"wider than the monitor it is on", {100, -40, 1600, 100}, {0, 0, 1500, 140}, false},
        {"on no monitor at all", {3000, 3000, 3200, 3180}, {583, 274, 783, 454}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(monitors::captionShown(row.window, kCaption, kTwo), row.shown);
        EXPECT_EQ(monitors::placeWithCaptionShown(row.window, kCaption, kTwo), row.expected);
    }
    EXPECT_EQ(monitors::placeWithCaptionShown({100, -150, 300, 30}, kCaption, {}), (RECT{100, -150, 300, 30}))
        << "with no monitor known, nothing moves";
}

TEST(MonitorPlaces, TheMainMonitorIsTheMarkedOneNotTheFirst) {
    const std::vector<WorkArea> secondFirst = {kTwo[1], kTwo[0]};
    const RECT lost{5000, 5000, 5200, 5048};
    constexpr int kCaption = 30;
    EXPECT_EQ(monitors::placeWithCaptionShown(lost, kCaption, secondFirst), monitors::centredIn(lost, kTwo[0].rect));
    // Nothing marked: the first one.
    const std::vector<WorkArea> unmarked = {{.rect = {-1920, -312, 0, 1048}}, {.rect = {0, 0, 1366, 728}}};
    EXPECT_EQ(monitors::placeWithCaptionShown(lost, kCaption, unmarked), monitors::centredIn(lost, unmarked[0].rect));
}

// The desktop Wine gives the tests: the same rules against the real monitors.
TEST(MonitorPlaces, RealWindowsCentreOnTheWorkAreaOfTheirMonitor) {
    const std::vector<WorkArea> areas = monitors::workAreas();
    ASSERT_FALSE(areas.empty());
    RECT primaryArea{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &primaryArea, 0);
    int primaries = 0;
    for (const WorkArea& a : areas) primaries += a.primary ? 1 : 0;
    EXPECT_EQ(primaries, 1);

    HWND window = CreateWindowExA(0, "STATIC", "monitors", WS_POPUP, 0, 0, 210, 90, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    HWND other = CreateWindowExA(0, "STATIC", "monitors other", WS_POPUP, 3, 4, 50, 50, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(window && other);
    EXPECT_EQ(monitors::workAreaOf(window), primaryArea);
    const struct {
        RECT from;
        HWND reference;
    } rows[] = {{{0, 0, 210, 90}, nullptr}, {{-20000, 20000, -19790, 20090}, nullptr}, {{5000, 7, 5210, 97}, other}};
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "from " << row.from);
        SetWindowPos(window, nullptr, row.from.left, row.from.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        monitors::centreOnMonitorOf(window, row.reference);
        RECT r{};
        GetWindowRect(window, &r);
        // Nearest monitor for a window on none; here the one monitor there is.
        EXPECT_EQ(r, monitors::centredIn(row.from, primaryArea));
    }
    DestroyWindow(other);
    DestroyWindow(window);
}

}  // namespace
