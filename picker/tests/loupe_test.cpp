// The loupe and the pixel nudge: their plain rules against tables, then the
// real loupe window over a window of known one-pixel patterns, read back from
// the screen, with real focus, keys, timers and the registry.
#include "loupe.h"
#include "effects.h"
#include "frm_main.h"
#include "patterns.h"
#include "started_form.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using picker::FrmMain;
using picker_tests::HeldKey;
using picker_tests::Patterns;
using testing_support::pressKey;
using testing_support::ScratchKey;
using testing_support::settle;
namespace loupe = picker::loupe;

// ---------------------------------------------------------------- rules ----

TEST(LoupeRules, ZoomStepsThroughItsLevelsAndStopsAtTheEnds) {
    // clang-format off
    const struct {
        int from, in, out;
    } rows[] = {{2, 3, 2}, {3, 4, 2}, {8, 12, 6}, {12, 16, 8}, {16, 24, 12}, {32, 32, 24},
                // A stored zoom between two levels goes to its neighbours.
                {5, 6, 4}, {20, 24, 16}};
    // clang-format on
    for (const auto& r : rows) {
        SCOPED_TRACE(r.from);
        EXPECT_EQ(loupe::zoomIn(r.from), r.in);
        EXPECT_EQ(loupe::zoomOut(r.from), r.out);
    }
    EXPECT_EQ(loupe::kZoomLevels[0], 2);
    EXPECT_GE(std::end(loupe::kZoomLevels)[-1], 16);
}

TEST(LoupeRules, StoredValuesOutsideTheirRangeGiveTheDefaults) {
    const struct {
        const char* text;
        int zoom;
    } zooms[] = {{"8", 8},  {"2", 2}, {"16", 16}, {"32", 32}, {"5", 5},  {"1", 8},  {"33", 8}, {"0", 8},
                 {"-4", 8}, {"", 8},  {"abc", 8}, {"8.0", 8}, {" 4", 8}, {"4 ", 8}, {"04", 8}, {"1e1", 8}};
    for (const auto& z : zooms) EXPECT_EQ(loupe::storedZoom(z.text), z.zoom) << '"' << z.text << '"';
    const struct {
        const char* text;
        bool shown;
    } shown[] = {{"1", true}, {"0", false}, {"", true}, {"00", true}, {"no", true}, {"-1", true}};
    for (const auto& s : shown) EXPECT_EQ(loupe::storedShown(s.text), s.shown) << '"' << s.text << '"';
}

TEST(LoupeRules, TheMarkStandsOutOnBlackWhiteAndMidGrey) {
    const struct {
        COLORREF pixel, mark;
    } rows[] = {{RGB(0, 0, 0), RGB(255, 255, 255)}, {RGB(255, 255, 255), RGB(0, 0, 0)},
                {RGB(128, 128, 128), RGB(0, 0, 0)}, {RGB(100, 100, 100), RGB(255, 255, 255)},
                {RGB(255, 0, 0), RGB(0, 0, 0)},     {RGB(0, 0, 255), RGB(255, 255, 255)},
                {RGB(0, 255, 0), RGB(0, 0, 0)},     {RGB(0x33, 0x66, 0x99), RGB(255, 255, 255)}};
    for (const auto& r : rows) EXPECT_EQ(loupe::markColour(r.pixel), r.mark) << std::hex << r.pixel;
}

TEST(LoupeRules, TheViewShowsAnOddNumberOfPixelsAcross) {
    const struct {
        int view, zoom, cells;
    } rows[] = {{120, 8, 15}, {120, 2, 59}, {120, 16, 7}, {120, 32, 3},
                {150, 8, 17}, {180, 8, 21}, {10, 32, 3},  {120, 12, 9}};
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.view << " px at " << r.zoom);
        EXPECT_EQ(loupe::cellsAcross(r.view, r.zoom), r.cells);
    }
}

TEST(LoupeRules, ItSitsBelowRightAndMovesToTheOtherSideAtTheEdges) {
    const RECT main{0, 0, 1024, 738};
    const RECT leftAbove{-800, -256, 0, 344};  // a monitor left of and above the main one
    const SIZE size{122, 140};
    const int d = 20;
    const struct {
        const char* what;
        RECT area;
        POINT pointer;
        POINT topLeft;
    } rows[] = {
        {"in the middle", main, {500, 300}, {520, 320}},
        {"near the right edge", main, {1000, 300}, {1000 - d - 122 + 1, 320}},
        {"near the bottom", main, {500, 730}, {520, 730 - d - 140 + 1}},
        {"in the bottom right corner", main, {1023, 737}, {1023 - d - 121, 737 - d - 139}},
        {"exactly fitting on the right", main, {1024 - d - 122, 300}, {1024 - 122, 320}},
        {"one pixel too far right", main, {1024 - d - 121, 300}, {1024 - d - 121 - d - 121, 320}},
        {"on a monitor left of and above", leftAbove, {-400, -200}, {-380, -180}},
        {"at that monitor's right edge", leftAbove, {-1, -1}, {-1 - d - 121, -1 + d}},
        {"at its bottom right corner", leftAbove, {-1, 343}, {-1 - d - 121, 343 - d - 139}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const RECT got = loupe::placeBeside(r.pointer, size, {d, d, d, d}, r.area);
        EXPECT_EQ(got.left, r.topLeft.x);
        EXPECT_EQ(got.top, r.topLeft.y);
        EXPECT_EQ(got.right - got.left, size.cx);
        EXPECT_EQ(got.bottom - got.top, size.cy);
        // Never over the pointer, and at the clearance from it either way.
        EXPECT_TRUE(got.left - r.pointer.x >= d || r.pointer.x - (got.right - 1) >= d);
        EXPECT_TRUE(got.top - r.pointer.y >= d || r.pointer.y - (got.bottom - 1) >= d);
        // Wholly in the work area when there is room.
        EXPECT_GE(got.left, r.area.left);
        EXPECT_LE(got.right, r.area.right);
        EXPECT_GE(got.top, r.area.top);
        EXPECT_LE(got.bottom, r.area.bottom);
    }
    // No room either side: it stays off the pointer, on the roomier side.
    const RECT narrow{0, 0, 100, 100};
    const RECT r = loupe::placeBeside({30, 80}, size, {d, d, d, d}, narrow);
    EXPECT_EQ(r.left, 50);
    EXPECT_EQ(r.bottom - 1, 80 - d);
}

// The pointer's picture sits with its hot spot on the pointer's pixel: the
// loupe keeps clear of all of it, and of the least distance too.
TEST(LoupeRules, ItKeepsClearOfThePointersPictureAndOfTheLeastDistance) {
    const struct {
        const char* what;
        SIZE picture;
        POINT hotSpot;
        loupe::Margins margins;  // left, top, right, bottom
    } rows[] = {
        {"no picture (hidden pointer)", {0, 0}, {0, 0}, {20, 20, 20, 20}},
        {"the standard arrow, 32 px", {32, 32}, {0, 0}, {20, 20, 32, 32}},
        {"a large arrow, 96 px", {96, 96}, {0, 0}, {20, 20, 96, 96}},
        {"a large cross, hot spot in the middle", {96, 96}, {48, 48}, {49, 49, 48, 48}},
        {"a hand, hot spot near the top", {128, 128}, {40, 6}, {41, 20, 88, 122}},
        {"a small picture inside the distance", {16, 16}, {8, 8}, {20, 20, 20, 20}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const loupe::Margins got = loupe::clearOfPointer(20, r.picture, r.hotSpot);
        EXPECT_EQ(got.left, r.margins.left);
        EXPECT_EQ(got.top, r.margins.top);
        EXPECT_EQ(got.right, r.margins.right);
        EXPECT_EQ(got.bottom, r.margins.bottom);
        // Placed with those margins, below right and above left alike, the
        // loupe shares no pixel with the picture.
        const RECT main{0, 0, 1024, 738};
        for (const POINT pointer : {POINT{300, 300}, POINT{1020, 730}}) {
            const RECT placed = loupe::placeBeside(pointer, {122, 140}, got, main);
            const RECT picture{pointer.x - r.hotSpot.x, pointer.y - r.hotSpot.y, pointer.x - r.hotSpot.x + r.picture.cx,
                               pointer.y - r.hotSpot.y + r.picture.cy};
            RECT overlap{};
            EXPECT_FALSE(IntersectRect(&overlap, &placed, &picture)) << pointer.x << "," << pointer.y;
        }
    }
}

TEST(LoupeRules, ItRedrawsOnceAFrameOfItsMonitor) {
    // clang-format off
    const struct {
        DWORD hertz;
        double ms;
    } rates[] = {{0, 1000.0 / 60}, {1, 1000.0 / 60}, {60, 1000.0 / 60}, {75, 1000.0 / 75},
                 {144, 1000.0 / 144}, {240, 1000.0 / 240}, {30, 1000.0 / 30}};
    // clang-format on
    for (const auto& r : rates) EXPECT_DOUBLE_EQ(loupe::frameMilliseconds(r.hertz), r.ms) << r.hertz << " Hz";

    // A report at each of these times, the pacer at 16 ms: how long each one
    // waits (0: drawn at once, and then counted as the last drawing).
    loupe::Pacer pacer(16);
    const struct {
        double at, wait;
    } steps[] = {{100, 0}, {101, 15}, {110, 6}, {116, 0}, {116.5, 15.5},
                 {140, 0}, {160, 0},  {170, 6}, {90, 0},  {1000, 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        const double wait = pacer.wait(step.at);
        EXPECT_DOUBLE_EQ(wait, step.wait);
        if (wait == 0) pacer.done(step.at);
    }
}

TEST(LoupeRules, ItIsLeftOutOfCapturesOnlyWhereTheSystemHonoursIt) {
    const struct {
        DWORD build;
        bool excluded;
    } rows[] = {{0, false},     {7601, false}, {17763, false}, {18363, false},
                {19040, false}, {19041, true}, {19045, true},  {22631, true}};
    for (const auto& r : rows) {
        const std::optional<DWORD> affinity = loupe::captureAffinity(r.build);
        EXPECT_EQ(affinity.has_value(), r.excluded) << r.build;
        if (affinity) {
            EXPECT_EQ(*affinity, 0x11U) << "WDA_EXCLUDEFROMCAPTURE";
        }
    }
    // The build is the system's own, the one its registry names too, not the
    // one the version calls give a program by its manifest.
    HKEY key = nullptr;
    char text[32] = {};
    DWORD size = sizeof text - 1;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0,
                            KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key),
              ERROR_SUCCESS);
    const LONG read =
        RegQueryValueExA(key, "CurrentBuildNumber", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    ASSERT_EQ(read, ERROR_SUCCESS);
    EXPECT_EQ(loupe::systemBuild(), static_cast<DWORD>(std::stoul(text)));
}

TEST(LoupeRules, CoordinatesAreWrittenAsPhysicalPixels) {
    EXPECT_EQ(loupe::coordinatesText({0, 0}), "0, 0");
    EXPECT_EQ(loupe::coordinatesText({1023, 767}), "1023, 767");
    EXPECT_EQ(loupe::coordinatesText({-801, -1}), "-801, -1");
}

// --------------------------------------------------------------- window ----

namespace {

constexpr const char* kApp = "ravlin-loupe-test";

// The loupe's geometry at a DPI, worked out here: a view of 1800 twips
// holding an odd number of whole squares (three at least), framed by a
// border of 15 twips; the sampled square's mark is as thick as the border.
int borderAt(int dpi) { return std::max(1, testing_support::pixelsAt(15, dpi)); }
int cellsAt(int dpi, int zoom) {
    int across = testing_support::pixelsAt(1800, dpi) / zoom;
    if (across % 2 == 0) --across;
    return std::max(across, 3);
}

// Moves the pointer as the mouse does, through the input that low-level
// hooks see (under Wine, SetCursorPos reaches them only now and then), and
// waits until the system agrees.
bool mouseTo(POINT to) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    INPUT in{};
    in.type = INPUT_MOUSE;
    // A quarter into the pixel, whichever way the system rounds.
    in.mi.dx = MulDiv(4 * to.x + 1, 65536, 4 * w);
    in.mi.dy = MulDiv(4 * to.y + 1, 65536, 4 * h);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    if (SendInput(1, &in, sizeof in) != 1) return false;
    return testing_support::pumpUntil(
        [&] {
            POINT p{};
            GetCursorPos(&p);
            return p.x == to.x && p.y == to.y;
        },
        3000);
}

RECT rectOf(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

POINT cursor() {
    POINT p{};
    GetCursorPos(&p);
    return p;
}

class Loupe : public ::testing::Test {
protected:
    void SetUp() override {
        effects::current().exitProcess = [this](UINT code) { exits.push_back(code); };
    }

    FrmMain& start() {
        form = picker_tests::startedForm(kApp);
        return *form;
    }
    HWND box() { return form->control(FrmMain::Text1).hwnd(); }
    std::string text() { return form->control(FrmMain::Text1).text(); }
    // Sampling on, with a timer that will not tick during the test: what
    // changes, changes because of the key or call under test.
    void sampleWithoutTicks() {
        pressKey(VK_F2, box());
        ASSERT_TRUE(form->Timer1().enabled());
        form->Timer1().setInterval(3600 * 1000);
    }
    // Started, the pointer there, sampling with the tick stopped.
    POINT sampleAt(POINT p) {
        start();
        testing_support::moveCursor(p.x, p.y);
        sampleWithoutTicks();
        return p;
    }
    HWND loupeWindow() { return form->loupe().hwnd(); }
    bool loupeShown() { return loupeWindow() && IsWindowVisible(loupeWindow()); }
    std::string loupeText() { return testing_support::windowText(loupeWindow()); }
    // The colour the loupe shows, as on the screen, in the middle of the
    // square this many screen pixels from the sampled one, at the default zoom.
    COLORREF square(int dx, int dy) {
        const int dpi = testing_support::harnessDpi(), z = 8, half = cellsAt(dpi, z) / 2;
        // The view is centred across the loupe, whose lines may be wider.
        POINT at{form->loupe().viewLeft() + (half + dx) * z + z / 2, borderAt(dpi) + (half + dy) * z + z / 2};
        ClientToScreen(loupeWindow(), &at);
        util::WindowDC screen = util::WindowDC::ofClient(nullptr);
        return GetPixel(screen.get(), at.x, at.y);
    }
    COLORREF middleSquare() { return square(0, 0); }

    ScratchKey store{kApp};
    effects::Override seam;
    std::vector<UINT> exits;
    std::unique_ptr<FrmMain> form;
};

}  // namespace

// What the loupe shows, read back from the screen: each screen pixel around
// the pointer a square of zoom by zoom pixels in the pattern's colour, the
// middle one the pixel under the pointer, framed, and its coordinates.
TEST_F(Loupe, ShowsThePatternEnlargedWithTheSampledPixelFramedAtThePointer) {
    Patterns patterns(40, 40);
    // The frame stands out against the sampled pixel: white on the dark
    // squares, black on the light ones, the grey and the red.
    constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);
    const struct {
        const char* what;
        int x, y;  // in the pattern window
        int zoom;
        COLORREF mark;
    } rows[] = {
        {"checkerboard, dark square", 60, 60, 8, kWhite},
        {"checkerboard, light square", 61, 60, 8, kBlack},
        {"checkerboard at 2x", 60, 61, 2, kBlack},
        {"checkerboard at 16x", 61, 61, 16, kWhite},
        {"on the vertical line", Patterns::kLineX, 150, 8, kBlack},
        {"beside the vertical line", Patterns::kLineX + 1, 150, 12, kBlack},
        {"on the horizontal line", 200, Patterns::kLineY, 6, kBlack},
        {"where the lines cross", Patterns::kLineX, Patterns::kLineY, 32, kBlack},
    };
    const int dpi = testing_support::harnessDpi(), border = borderAt(dpi), markThickness = border;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        store.setString("Zoom", std::to_string(row.zoom), "Options");
        start();
        const POINT p = patterns.screen(row.x, row.y);
        testing_support::moveCursor(p.x, p.y);
        sampleWithoutTicks();
        form->Timer1_Timer();
        settle();
        ASSERT_TRUE(loupeShown());
        const picker::Loupe& lp = form->loupe();
        ASSERT_EQ(lp.zoom(), row.zoom);
        EXPECT_EQ(lp.pixel().x, p.x);
        EXPECT_EQ(lp.pixel().y, p.y);
        EXPECT_EQ(loupeText(), loupe::coordinatesText(p));
        EXPECT_EQ(static_cast<COLORREF>(form->currentColor()), patterns.at(p.x, p.y)) << "the swatch";

        RECT client{};
        GetClientRect(loupeWindow(), &client);
        POINT origin{lp.viewLeft(), border};
        ClientToScreen(loupeWindow(), &origin);
        const int z = row.zoom, cells = cellsAt(dpi, z), half = cells / 2;
        EXPECT_EQ(lp.cells(), cells);
        // The view, centred over the lines under it, which may be wider.
        EXPECT_EQ(client.right - 2 * lp.viewLeft(), cells * z) << "sized for " << dpi << " dpi";
        EXPECT_GE(lp.viewLeft(), border);
        util::WindowDC screen = util::WindowDC::ofClient(nullptr);
        int wrong = 0;
        for (int j = 0; j < cells; ++j)
            for (int i = 0; i < cells; ++i) {
                // The pixel of each square farthest from the middle one, which
                // the frame around the middle one never covers.
                const auto edge = [&](int k) { return k < half ? 0 : k > half ? z - 1 : z / 2; };
                const int sx = origin.x + i * z + edge(i), sy = origin.y + j * z + edge(j);
                const COLORREF want = patterns.at(p.x + i - half, p.y + j - half);
                const COLORREF got = GetPixel(screen.get(), sx, sy);
                if (got != want && ++wrong <= 5)
                    ADD_FAILURE() << "cell " << i - half << "," << j - half << ": " << std::hex << got << " not "
                                  << want;
            }
        EXPECT_EQ(wrong, 0);
        // The middle square's inside is the sampled colour, and the frame
        // just around it the colour that stands out against it.
        const int cx = origin.x + half * z, cy = origin.y + half * z;
        for (int k = 0; k < z; ++k) {
            EXPECT_EQ(GetPixel(screen.get(), cx + k, cy + z / 2), patterns.at(p.x, p.y));
            EXPECT_EQ(GetPixel(screen.get(), cx + z / 2, cy + k), patterns.at(p.x, p.y));
        }
        const COLORREF mark = row.mark;
        for (int t = 1; t <= markThickness; ++t) {
            EXPECT_EQ(GetPixel(screen.get(), cx - t, cy + z / 2), mark);
            EXPECT_EQ(GetPixel(screen.get(), cx + z - 1 + t, cy + z / 2), mark);
            EXPECT_EQ(GetPixel(screen.get(), cx + z / 2, cy - t), mark);
            EXPECT_EQ(GetPixel(screen.get(), cx + z / 2, cy + z - 1 + t), mark);
        }
        // Just beyond the mark, the neighbouring squares show again.
        if (const int t = markThickness + 1; t <= z) {
            EXPECT_EQ(GetPixel(screen.get(), cx - t, cy + z / 2), patterns.at(p.x - 1, p.y));
            EXPECT_EQ(GetPixel(screen.get(), cx + z - 1 + t, cy + z / 2), patterns.at(p.x + 1, p.y));
            EXPECT_EQ(GetPixel(screen.get(), cx + z / 2, cy - t), patterns.at(p.x, p.y - 1));
            EXPECT_EQ(GetPixel(screen.get(), cx + z / 2, cy + z - 1 + t), patterns.at(p.x, p.y + 1));
        }
        form.reset();
        testing_support::deleteTree(store.path());
    }
}

// The screen changes under a pointer that rests: the loupe shows the change
// within a few of the sampling timer's ticks.
TEST_F(Loupe, ShowsWhatChangesUnderAStillPointer) {
    Patterns patterns(40, 40);
    start();
    const POINT p = patterns.screen(60, 60);
    testing_support::moveCursor(p.x, p.y);
    pressKey(VK_F2, box());
    ASSERT_TRUE(form->Timer1().enabled());
    ASSERT_EQ(patterns.at(p.x, p.y), Patterns::kDark);
    ASSERT_TRUE(testing_support::pumpUntil([&] { return loupeShown() && middleSquare() == Patterns::kDark; }, 5000))
        << std::hex << middleSquare();
    patterns.swapSquares();
    ASSERT_EQ(patterns.at(p.x, p.y), Patterns::kLight);
    EXPECT_TRUE(testing_support::pumpUntil([&] { return middleSquare() == Patterns::kLight; }, 5000))
        << "still " << std::hex << middleSquare();
    EXPECT_EQ(cursor().x, p.x);
    EXPECT_EQ(cursor().y, p.y);
    EXPECT_EQ(form->loupe().pixel().x, p.x);
}

// Between two ticks the loupe follows the pointer by itself: with the
// sampling timer held off, a move of the mouse shows at the new place.
// (Far enough that what the loupe shows there was never under the loupe:
// without a compositor, X keeps a moved window's old pixels on the screen
// until the window below repaints.)
TEST_F(Loupe, FollowsThePointerBetweenTicks) {
    Patterns patterns(40, 40);
    start();
    const POINT from = patterns.screen(60, 60), to = patterns.screen(Patterns::kLineX, 20);
    testing_support::moveCursor(from.x, from.y);
    sampleWithoutTicks();
    form->Timer1_Timer();
    settle();
    ASSERT_TRUE(loupeShown());
    ASSERT_EQ(middleSquare(), Patterns::kDark);
    const COLORREF swatch = form->currentColor();

    ASSERT_TRUE(mouseTo(to));
    EXPECT_TRUE(testing_support::pumpUntil(
        [&] { return form->loupe().pixel().x == to.x && form->loupe().pixel().y == to.y; }, 3000));
    settle();
    EXPECT_EQ(middleSquare(), Patterns::kLine) << std::hex << middleSquare();
    EXPECT_EQ(square(-1, 0), Patterns::kGround);
    EXPECT_EQ(square(1, 0), Patterns::kGround);
    EXPECT_EQ(square(0, -1), Patterns::kLine);
    EXPECT_EQ(square(0, 1), Patterns::kLine);
    // Screen readers hear of the new place once the pointer rests.
    const std::string place = std::to_string(to.x) + ", " + std::to_string(to.y);
    EXPECT_TRUE(testing_support::pumpUntil([&] { return loupeText() == place; }, 3000)) << loupeText();
    EXPECT_EQ(static_cast<COLORREF>(form->currentColor()), swatch) << "no tick ran: the swatch is as it was";
}

// The loupe is never what is sampled: never under the pointer, never in the
// piece of screen it shows, and clicks go through it; near the edges of the
// work area it goes to the other side.
TEST_F(Loupe, IsNeverUnderThePointerNorInWhatItShows) {
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    start();
    testing_support::moveCursor((area.left + area.right) / 2, (area.top + area.bottom) / 2);
    sampleWithoutTicks();
    const struct {
        const char* what;
        POINT at;
        bool right, below;  // where the loupe should be
    } rows[] = {
        {"middle", {(area.left + area.right) / 2, (area.top + area.bottom) / 2}, true, true},
        {"top left corner", {area.left, area.top}, true, true},
        {"right edge", {area.right - 3, 200}, false, true},
        {"bottom edge", {300, area.bottom - 3}, true, false},
        {"bottom right corner", {area.right - 1, area.bottom - 1}, false, false},
    };
    for (const int zoom : {2, 8, 32}) {
        form->loupe().setZoom(zoom);
        for (const auto& row : rows) {
            SCOPED_TRACE(::testing::Message() << row.what << " at " << zoom << "x");
            testing_support::moveCursor(row.at.x, row.at.y);
            form->Timer1_Timer();
            settle();
            ASSERT_TRUE(loupeShown());
            const POINT p = cursor();
            const RECT r = rectOf(loupeWindow());
            EXPECT_FALSE(PtInRect(&r, p)) << "over the pointer";
            const int half = form->loupe().cells() / 2;
            const RECT shown{p.x - half, p.y - half, p.x + half + 1, p.y + half + 1};
            RECT overlap{};
            EXPECT_FALSE(IntersectRect(&overlap, &r, &shown)) << "in the piece it shows";
            EXPECT_NE(GetAncestor(WindowFromPoint(p), GA_ROOT), loupeWindow());
            EXPECT_EQ(r.left > p.x, row.right);
            EXPECT_EQ(r.top > p.y, row.below);
            EXPECT_TRUE(r.left >= area.left && r.right <= area.right && r.top >= area.top && r.bottom <= area.bottom);
        }
    }
    // Clicks go to what is under it; it takes no focus, has no taskbar
    // button, stays on top.
    const RECT r = rectOf(loupeWindow());
    const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    EXPECT_NE(GetAncestor(WindowFromPoint(middle), GA_ROOT), loupeWindow());
    const auto ex = GetWindowLongPtrA(loupeWindow(), GWL_EXSTYLE);
    EXPECT_TRUE(ex & WS_EX_TRANSPARENT);
    EXPECT_TRUE(ex & WS_EX_LAYERED);
    EXPECT_TRUE(ex & WS_EX_NOACTIVATE);
    EXPECT_TRUE(ex & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(ex & WS_EX_APPWINDOW);
    EXPECT_TRUE(ex & WS_EX_TOPMOST);
    EXPECT_EQ(GetFocus(), box());
    EXPECT_EQ(GetActiveWindow(), form->hwnd());
}

// While sampling, the arrows move the pointer by one physical pixel, ten
// with Shift, and the swatch, the text and the loupe show the new pixel at
// once; outside sampling the arrows leave the pointer alone.
TEST_F(Loupe, ArrowsMoveThePointerByOnePixelAndShowItAtOnce) {
    Patterns patterns(40, 40);
    start();
    const POINT from = patterns.screen(60, 60);
    testing_support::moveCursor(from.x, from.y);
    pressKey(VK_RIGHT, box());
    EXPECT_EQ(cursor().x, from.x) << "not sampling: the arrows are the text box's";
    sampleWithoutTicks();
    form->Timer1_Timer();
    const struct {
        int key;
        bool shift;
        int dx, dy;
    } steps[] = {{VK_RIGHT, false, 1, 0}, {VK_DOWN, false, 0, 1},  {VK_LEFT, false, -1, 0}, {VK_UP, false, 0, -1},
                 {VK_RIGHT, true, 10, 0}, {VK_DOWN, true, 0, 10},  {VK_LEFT, true, -10, 0}, {VK_UP, true, 0, -10},
                 {VK_RIGHT, false, 1, 0}, {VK_RIGHT, false, 1, 0}, {VK_DOWN, true, 0, 10}};
    POINT at = from;
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.key << (s.shift ? " with Shift" : ""));
        {
            std::unique_ptr<HeldKey> shift;
            if (s.shift) shift = std::make_unique<HeldKey>(VK_SHIFT);
            pressKey(s.key, box());
        }
        at = {at.x + s.dx, at.y + s.dy};
        EXPECT_EQ(cursor().x, at.x);
        EXPECT_EQ(cursor().y, at.y);
        const COLORREF want = patterns.at(at.x, at.y);
        EXPECT_EQ(static_cast<COLORREF>(form->currentColor()), want);
        char hex[8];
        wsprintfA(hex, "%06X", static_cast<unsigned>(want));
        EXPECT_EQ(text(), hex);
        EXPECT_EQ(form->loupe().pixel().x, at.x);
        EXPECT_EQ(form->loupe().pixel().y, at.y);
        // Its name follows once the pointer rests.
        EXPECT_TRUE(testing_support::pumpUntil([&] { return loupeText() == loupe::coordinatesText(at); }, 3000))
            << loupeText();
        EXPECT_EQ(GetFocus(), box()) << "the keys never move the focus";
    }
    // Once sampling is off, they are the text box's again.
    pressKey(VK_F2, box());
    pressKey(VK_LEFT, box());
    EXPECT_EQ(cursor().x, at.x);
}

// Zoom and showing are changed from the keyboard while sampling, and
// remembered; keys that the text box would take as characters need Ctrl.
TEST_F(Loupe, ZoomAndShowingChangeFromTheKeyboardWhileSamplingAndAreRemembered) {
    start();
    testing_support::moveCursor(500, 400);
    pressKey(VK_PRIOR, box());
    pressKey(FrmMain::kLoupeKey, box());
    EXPECT_EQ(form->loupe().zoom(), 8) << "not sampling: nothing changes";
    EXPECT_FALSE(store.hasValue("Zoom", "Options"));
    EXPECT_FALSE(store.hasValue("Loupe", "Options"));
    sampleWithoutTicks();
    EXPECT_TRUE(loupeShown()) << "shown by default";
    // clang-format off
    const struct {
        int key;
        int modifier;  // 0, VK_CONTROL
        int zoom;
    } steps[] = {{VK_PRIOR, 0, 12},           {VK_PRIOR, 0, 16},           {VK_PRIOR, 0, 24},
                 {VK_PRIOR, 0, 32},           {VK_PRIOR, 0, 32},           {VK_NEXT, 0, 24},
                 {VK_OEM_MINUS, VK_CONTROL, 16}, {VK_SUBTRACT, VK_CONTROL, 12}, {VK_OEM_PLUS, VK_CONTROL, 16},
                 {VK_ADD, VK_CONTROL, 24},    {VK_NEXT, 0, 16},            {VK_NEXT, 0, 12},
                 {VK_NEXT, 0, 8},             {VK_NEXT, 0, 6},             {VK_NEXT, 0, 4},
                 {VK_NEXT, 0, 3},             {VK_NEXT, 0, 2},             {VK_NEXT, 0, 2}};
    // clang-format on
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << "key " << s.key << " to " << s.zoom);
        {
            std::unique_ptr<HeldKey> held;
            if (s.modifier) held = std::make_unique<HeldKey>(s.modifier);
            pressKey(s.key, box());
        }
        EXPECT_EQ(form->loupe().zoom(), s.zoom);
        EXPECT_EQ(store.getString("Zoom", "Options"), std::to_string(s.zoom));
        RECT client{};
        GetClientRect(loupeWindow(), &client);
        EXPECT_EQ(client.right - 2 * form->loupe().viewLeft(), form->loupe().cells() * s.zoom);
    }
    // Plus and minus alone are the text box's characters: not zoom keys.
    const std::string before = text();
    for (const int key : {VK_OEM_PLUS, VK_OEM_MINUS, VK_ADD, VK_SUBTRACT}) {
        pressKey(key, box());
        EXPECT_EQ(form->loupe().zoom(), 2) << key;
    }
    // F3 hides and shows it, and the choice is kept.
    pressKey(FrmMain::kLoupeKey, box());
    EXPECT_FALSE(loupeShown());
    EXPECT_EQ(store.getString("Loupe", "Options"), "0");
    EXPECT_TRUE(form->Timer1().enabled()) << "sampling goes on";
    pressKey(FrmMain::kLoupeKey, box());
    EXPECT_TRUE(loupeShown());
    EXPECT_EQ(store.getString("Loupe", "Options"), "1");
    pressKey(FrmMain::kLoupeKey, box());
    form.reset();

    // A new start takes both back.
    start();
    EXPECT_EQ(form->loupe().zoom(), 2);
    sampleWithoutTicks();
    EXPECT_FALSE(loupeShown());
    pressKey(FrmMain::kLoupeKey, box());
    EXPECT_TRUE(loupeShown());
}

TEST_F(Loupe, StoredValuesAreTakenAtStartAndBadOnesGiveTheDefaults) {
    const struct {
        const char* zoom;
        const char* shown;
        int zoomTaken;
        bool shownTaken;
    } rows[] = {{"16", "0", 16, false}, {"2", "1", 2, true},    {"1", "yes", 8, true},
                {"99", "", 8, true},    {"abc", "0 ", 8, true}, {"12", "0", 12, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << "Zoom=\"" << r.zoom << "\" Loupe=\"" << r.shown << '"');
        store.setString("Zoom", r.zoom, "Options");
        store.setString("Loupe", r.shown, "Options");
        start();
        EXPECT_EQ(form->loupe().zoom(), r.zoomTaken);
        EXPECT_FALSE(loupeShown()) << "not before sampling";
        sampleWithoutTicks();
        EXPECT_EQ(loupeShown(), r.shownTaken);
        EXPECT_EQ(store.getString("Zoom", "Options"), r.zoom) << "a value is never rewritten by reading it";
        form.reset();
        testing_support::deleteTree(store.path());
    }
}

// The loupe is gone the moment sampling stops, and on every way the window
// and the program end.
TEST_F(Loupe, IsGoneAfterF2AndEveryWayOfEnding) {
    const struct {
        const char* what;
        void (*end)(FrmMain&);
        bool destroyed;  // else only hidden
    } ways[] = {
        {"F2", [](FrmMain& f) { pressKey(VK_F2, f.control(FrmMain::Text1).hwnd()); }, false},
        {"the close box", [](FrmMain& f) { PostMessageA(f.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }, true},
        {"Alt+F4's close", [](FrmMain& f) { f.unload(); }, true},
        {"Exit", [](FrmMain& f) { testing_support::click(f.control(FrmMain::cmdExit).hwnd()); }, true},
        {"the end of the session",
         [](FrmMain& f) {
             SendMessageA(f.hwnd(), WM_QUERYENDSESSION, 0, 0);
             SendMessageA(f.hwnd(), WM_ENDSESSION, TRUE, 0);
         },
         true},
        {"the window destroyed", [](FrmMain& f) { DestroyWindow(f.hwnd()); }, true},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        start();
        form->control(FrmMain::Check1).setValue(true);
        testing_support::moveCursor(400, 300);
        sampleWithoutTicks();
        const HWND shown = loupeWindow();
        ASSERT_TRUE(shown && IsWindowVisible(shown));
        way.end(*form);
        settle();
        if (way.destroyed)
            EXPECT_FALSE(IsWindow(shown));
        else
            EXPECT_FALSE(IsWindowVisible(shown));
        form.reset();
        EXPECT_FALSE(IsWindow(shown)) << "the window object gone";
    }
    EXPECT_EQ(exits, std::vector<UINT>{0});
}

namespace {

bool threadEnded(DWORD id) {
    const util::UniqueKernelHandle thread(OpenThread(SYNCHRONIZE, FALSE, id));
    return !thread || WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0;
}

// A move of the pointer as a mouse makes it: it passes the system's
// low-level hooks, which SetCursorPos does not.
void inputMove(POINT to) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dx = MulDiv(to.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(to.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

bool samePoint(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

// Time that stands still: whatever waits for the next frame waits for its
// timer.
double stillClock() { return 1.0e9; }

}  // namespace

// The hook runs on a thread of its own, which ends with the loupe; the loupe
// follows the pointer's moves with the sampling tick stopped.
TEST_F(Loupe, FollowsThePointerFromAHookThreadThatEndsWithIt) {
    Patterns patterns(40, 40);
    const POINT from = sampleAt(patterns.screen(60, 60));
    DWORD hook = form->loupe().pointerThread();
    ASSERT_NE(hook, 0U);
    EXPECT_NE(hook, GetCurrentThreadId());
    EXPECT_FALSE(threadEnded(hook));
    POINT last = from;
    for (const POINT d : {POINT{7, 3}, POINT{-5, 9}, POINT{120, 40}, POINT{30, -20}}) {
        SCOPED_TRACE(::testing::Message() << d.x << "," << d.y);
        inputMove(POINT{from.x + d.x, from.y + d.y});
        EXPECT_TRUE(testing_support::pumpUntil(
            [&] { return !samePoint(cursor(), last) && samePoint(form->loupe().pixel(), cursor()); }, 4000));
        last = cursor();
    }
    // F3 hides it, and the thread is gone; shown again, a new one follows.
    pressKey(FrmMain::kLoupeKey, box());
    EXPECT_TRUE(threadEnded(hook));
    EXPECT_EQ(form->loupe().pointerThread(), 0U);
    pressKey(FrmMain::kLoupeKey, box());
    hook = form->loupe().pointerThread();
    ASSERT_NE(hook, 0U);
    inputMove(POINT{from.x + 11, from.y + 11});
    EXPECT_TRUE(testing_support::pumpUntil(
        [&] { return !samePoint(cursor(), last) && samePoint(form->loupe().pixel(), cursor()); }, 4000));
    pressKey(VK_F2, box());
    EXPECT_TRUE(threadEnded(hook)) << "sampling stopped";
    pressKey(VK_F2, box());
    hook = form->loupe().pointerThread();
    form->loupe().destroy();
    EXPECT_TRUE(threadEnded(hook)) << "destroyed";
}

// What it draws over what it showed (a move changes the coordinates alone,
// a new colour the lines under them, a pin adds one) is what a new loupe at
// the same place draws whole.
TEST_F(Loupe, DrawsEachChangeAsANewLoupeDrawsTheWhole) {
    Patterns patterns(40, 40);
    // Each step leftwards or in place: what it shows was never under the
    // loupe, whose old pixels X keeps on the screen until what is below
    // repaints.
    sampleAt(patterns.screen(200, 100));
    auto& lp = form->loupe();
    // The loupe's picture, as its window shows it.
    const auto picture = [&] {
        RECT r{};
        GetClientRect(lp.hwnd(), &r);
        util::ScreenDib copy;
        if (!copy.create(r.right, r.bottom)) return std::vector<std::uint32_t>{};
        const util::WindowDC dc = util::WindowDC::ofClient(lp.hwnd());
        BitBlt(copy.dc(), 0, 0, r.right, r.bottom, dc.get(), 0, 0, SRCCOPY);
        GdiFlush();
        return std::vector<std::uint32_t>(copy.bits(), copy.bits() + static_cast<size_t>(r.right) * r.bottom);
    };
    const struct {
        const char* what;
        POINT at;  // in the pattern window
        bool pin;  // pins or unpins the colour there first
    } steps[] = {
        {"the next grey pixel: new coordinates alone", {201, 100}, false},
        {"one row down: new coordinates alone", {201, 101}, false},
        {"pinned: a line more", {201, 101}, true},
        {"the red line: coordinates, names and contrast", {Patterns::kLineX, 101}, false},
        {"the grey beside it: coordinates, names and contrast", {Patterns::kLineX - 2, 101}, false},
        {"the next grey pixel, pinned: new coordinates alone", {Patterns::kLineX - 3, 101}, false},
        {"a dark pixel", {61, 101}, false},
        {"a light one", {61, 100}, false},
        {"unpinned: a line less", {61, 100}, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const POINT at = patterns.screen(step.at.x, step.at.y);
        testing_support::moveCursor(at.x, at.y);
        form->Timer1_Timer();
        if (step.pin) {
            HeldKey ctrl(VK_CONTROL);
            pressKey('P', box());
        }
        settle();
        ASSERT_TRUE(samePoint(lp.pixel(), at));
        const auto drawn = picture();
        ASSERT_FALSE(drawn.empty());
        // The same place and lines, drawn by a loupe made anew.
        lp.destroy();
        lp.show(at);
        settle();
        const auto whole = picture();
        ASSERT_EQ(drawn.size(), whole.size());
        EXPECT_TRUE(drawn == whole) << std::count_if(drawn.begin(), drawn.end(), [&](const std::uint32_t& px) {
            return px != whole[static_cast<size_t>(&px - drawn.data())];
        }) << " pixels differ";
    }
}

// However fast the reports come, it draws at most once a frame, and the last
// place it was told of is drawn once the frame is over.
TEST_F(Loupe, DrawsAtMostOnceAFrameHoweverFastThePointerReports) {
    Patterns patterns(40, 40);
    const POINT from = sampleAt(patterns.screen(30, 30));
    // One frame of the pointer's monitor, as the system reports its rate.
    MONITORINFOEXA info{};
    info.cbSize = sizeof info;
    GetMonitorInfoA(MonitorFromPoint(from, MONITOR_DEFAULTTONEAREST), &info);
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    EnumDisplaySettingsA(info.szDevice, ENUM_CURRENT_SETTINGS, &mode);
    const DWORD hertz = mode.dmDisplayFrequency > 1 ? mode.dmDisplayFrequency : 60;
    EXPECT_DOUBLE_EQ(form->loupe().frameInterval(), 1000.0 / hertz);

    form->loupe().clock = stillClock;
    const int before = form->loupe().renders();
    const HWND window = loupeWindow();
    constexpr int kReports = 30;
    for (int i = 0; i < kReports; ++i) {
        inputMove(POINT{from.x + 1 + i % 10 * 4, from.y + 1 + i / 10 * 4});
        // Only the loupe's note of the move is handled here, never its
        // frame's timer: what is drawn now is drawn because of a report.
        MSG msg{};
        const DWORD start = GetTickCount();
        bool reported = false;
        while (!(reported = PeekMessageA(&msg, window, WM_APP, WM_APP + 0x3FFF, PM_REMOVE) != FALSE) &&
               GetTickCount() - start < 2000)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
        ASSERT_TRUE(reported) << "report " << i;
        DispatchMessageA(&msg);
    }
    EXPECT_LE(form->loupe().renders() - before, 1) << "drawn per report";
    EXPECT_TRUE(testing_support::pumpUntil([&] { return samePoint(form->loupe().pixel(), cursor()); }, 4000))
        << "the last place drawn at the frame: " << form->loupe().pixel().x << "," << form->loupe().pixel().y << " not "
        << cursor().x << "," << cursor().y;
    EXPECT_LE(form->loupe().renders() - before, 2);
}

// Its name, which a screen reader reads, changes a few times a second at the
// most while the pointer moves, and names the pixel once it rests.
TEST_F(Loupe, ItsNameChangesAtMostAFewTimesASecondAndNamesWhereThePointerRests) {
    Patterns patterns(40, 40);
    const POINT from = sampleAt(patterns.screen(30, 30));
    ASSERT_EQ(loupeText(), loupe::coordinatesText(from));
    // Each new name is a new window text, which the system tells screen
    // readers of.
    static int changes = 0;
    static HWND watched = nullptr;
    changes = 0;
    watched = loupeWindow();
    const HHOOK hook = SetWindowsHookExA(
        WH_CALLWNDPROC,
        [](int code, WPARAM wp, LPARAM lp) -> LRESULT {
            const auto* call = reinterpret_cast<const CWPSTRUCT*>(lp);
            if (code == HC_ACTION && call->hwnd == watched && call->message == WM_SETTEXT) ++changes;
            return CallNextHookEx(nullptr, code, wp, lp);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_TRUE(hook);
    form->loupe().clock = stillClock;
    POINT at = from;
    constexpr int kMoves = 20;
    for (int i = 1; i <= kMoves; ++i) {
        at = POINT{from.x + i, from.y + i / 2};
        form->loupe().moveTo(at);
    }
    // Counted as each text is set, before any timer could run.
    EXPECT_LE(changes, 1);
    EXPECT_TRUE(testing_support::pumpUntil([&] { return loupeText() == loupe::coordinatesText(at); }, 3000))
        << loupeText();
    settle();
    EXPECT_LE(changes, 2);
    EXPECT_GE(changes, 1) << "a screen reader hears of the new place";
    UnhookWindowsHookEx(hook);
}

// The lines under the view are in the system's message font for the loupe's
// DPI, not a raster font drawn jagged at larger scales.
TEST_F(Loupe, ItsLabelIsInTheSystemsMessageFontAtItsDpi) {
    start();
    testing_support::moveCursor(300, 300);
    sampleWithoutTicks();
    LOGFONTW got{};
    ASSERT_TRUE(GetObjectW(form->loupe().labelFont(), sizeof got, &got));
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    EXPECT_EQ(std::wstring(got.lfFaceName), std::wstring(metrics.lfMessageFont.lfFaceName));
    const int systemDpi = GetDeviceCaps(util::WindowDC::ofClient(nullptr).get(), LOGPIXELSY);
    EXPECT_EQ(got.lfHeight, MulDiv(metrics.lfMessageFont.lfHeight, form->loupe().dpi(), systemDpi));
    EXPECT_NE(std::wstring(got.lfFaceName), L"MS Sans Serif");
}

namespace {
struct Calls {
    int open = 0, create = 0, query = 0, set = 0;
};
Calls& calls() {
    static Calls c;
    return c;
}
LONG WINAPI countedOpen(HKEY k, LPCSTR s, DWORD o, REGSAM m, PHKEY r) {
    ++calls().open;
    return RegOpenKeyExA(k, s, o, m, r);
}
LONG WINAPI countedCreate(HKEY k, LPCSTR s, DWORD r, LPSTR c, DWORD o, REGSAM m, LPSECURITY_ATTRIBUTES a, PHKEY h,
                          LPDWORD d) {
    ++calls().create;
    return RegCreateKeyExA(k, s, r, c, o, m, a, h, d);
}
LONG WINAPI countedQuery(HKEY k, LPCSTR n, LPDWORD r, LPDWORD t, LPBYTE d, LPDWORD c) {
    ++calls().query;
    return RegQueryValueExA(k, n, r, t, d, c);
}
LONG WINAPI countedSet(HKEY k, LPCSTR n, DWORD r, DWORD t, const BYTE* d, DWORD c) {
    ++calls().set;
    return RegSetValueExA(k, n, r, t, d, c);
}
}  // namespace

// "Style" is read again only when its section changed: a tick that finds
// nothing changed asks the registry nothing, and a notation another copy
// chose still shows at the next tick.
TEST_F(Loupe, ATickWithNothingChangedReadsNothingAndAnotherCopysChoiceShowsAtTheNextTick) {
    store.setString("Style", "2", "Options");
    Patterns patterns(40, 40);
    start();
    const POINT p = patterns.screen(200, 100);
    testing_support::moveCursor(p.x, p.y);
    sampleWithoutTicks();
    form->Timer1_Timer();
    ASSERT_EQ(text(), "808080");

    calls() = {};
    util::RegistryOverride registrySeam;
    auto& api = util::registry();
    api.openKey = countedOpen;
    api.createKey = countedCreate;
    api.queryValue = countedQuery;
    api.setValue = countedSet;
    for (int i = 0; i < 10; ++i) form->Timer1_Timer();
    EXPECT_EQ(calls().open, 0);
    EXPECT_EQ(calls().query, 0);
    EXPECT_EQ(calls().create, 0);
    EXPECT_EQ(calls().set, 0);
    EXPECT_EQ(text(), "808080");

    // Another copy's choices, each seen at the very next tick.
    const struct {
        const char* style;
        const char* text;
    } rows[] = {{"3", "8421504"}, {"5", " 128, 128, 128"}, {"0", "= &H808080"}, {"2", "808080"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style);
        store.setString("Style", row.style, "Options");
        calls() = {};
        form->Timer1_Timer();
        EXPECT_EQ(text(), row.text);
        EXPECT_GT(calls().query, 0);
        calls() = {};
        form->Timer1_Timer();
        EXPECT_EQ(calls().query, 0) << "read once per change";
    }
    // Also when the program's whole key goes, comes back, and goes again.
    const struct {
        const char* style;
        const char* text;
    } again[] = {{"1", "=\"#808080\""}, {"4", " 40100200"}};
    for (const auto& row : again) {
        SCOPED_TRACE(row.style);
        testing_support::deleteTree(store.path());
        form->Timer1_Timer();
        store.setString("Style", row.style, "Options");
        form->Timer1_Timer();
        EXPECT_EQ(text(), row.text);
    }
}

namespace {
HWND g_loupe = nullptr;
std::vector<bool> g_loupeShownAtWrite;
LONG WINAPI writeSeeingTheLoupe(HKEY k, LPCSTR n, DWORD r, DWORD t, const BYTE* d, DWORD c) {
    g_loupeShownAtWrite.push_back(IsWindow(g_loupe) && IsWindowVisible(g_loupe));
    return RegSetValueExA(k, n, r, t, d, c);
}
}  // namespace

// The close (close box, Alt+F4) takes the loupe first, before it saves the
// window's place or anything else of the closing.
TEST_F(Loupe, GoesWhenTheCloseStarts) {
    start();
    testing_support::moveCursor(400, 300);
    sampleWithoutTicks();
    g_loupe = loupeWindow();
    ASSERT_TRUE(loupeShown());
    g_loupeShownAtWrite.clear();
    {
        util::RegistryOverride registrySeam;
        util::registry().setValue = writeSeeingTheLoupe;
        form->unload();
    }
    ASSERT_FALSE(g_loupeShownAtWrite.empty()) << "the close saves the place";
    EXPECT_FALSE(g_loupeShownAtWrite.front()) << "the loupe was still there when the close saved";
    EXPECT_FALSE(IsWindow(g_loupe));
}

// A notation chosen in another copy (or written by hand) selects its option
// button too, without writing "Style" back; a stored text that names none
// leaves the buttons as they are.
TEST_F(Loupe, TheNotationButtonsFollowTheStoredStyle) {
    store.setString("Style", "2", "Options");
    start();
    const auto selected = [&] {
        int which = -1, count = 0;
        for (int i = 0; i < 6; ++i)
            if (form->control(FrmMain::optStyle0 + i).value()) {
                which = i;
                ++count;
            }
        return count == 1 ? which : -2;
    };
    ASSERT_EQ(selected(), 2);
    const struct {
        const char* stored;
        int selected;
    } rows[] = {{"4", 4}, {"0", 0}, {"02", 0}, {"7", 0}, {"", 0}, {"5", 5}, {" 3", 5}, {"3", 3}, {"1", 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << '"' << row.stored << '"');
        store.setString("Style", row.stored, "Options");
        calls() = {};
        {
            util::RegistryOverride registrySeam;
            util::registry().setValue = countedSet;
            form->UpdateText();
        }
        EXPECT_EQ(selected(), row.selected);
        EXPECT_EQ(calls().set, 0) << "nothing written back";
        EXPECT_EQ(store.getString("Style", "Options"), row.stored);
    }
    // The user's own choice is still written, and kept.
    testing_support::click(form->control(FrmMain::optStyle0 + 3).hwnd());
    settle();
    EXPECT_EQ(store.getString("Style", "Options"), "3");
    EXPECT_EQ(selected(), 3);
}
