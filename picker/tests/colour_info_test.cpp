// What ravlin says of a colour, through the real window: the mean of a
// square of a real screen pattern (F4), the contrast against a pinned colour
// (Ctrl+P), and where both show: the loupe, the swatch's tooltip and what a
// screen reader reads. Keys go through the real message loop.
#include "colour_names.h"
#include "effects.h"
#include "frm_main.h"
#include "patterns.h"
#include "started_form.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using picker::FrmMain;
using picker_tests::HeldKey;
using picker_tests::Patterns;
using testing_support::pressKey;
using testing_support::readAccessible;
using testing_support::ScratchKey;
using testing_support::settle;

namespace {

constexpr const char* kApp = "ravlin-colour-info-test";

// The mean of the square around a pattern point, worked out here from the
// pattern's own colours: each channel's sum over the pixels on the screen,
// halves rounded up.
COLORREF expectedMean(const Patterns& p, POINT centre, int side) {
    const int half = side / 2;
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = centre.y - half; y <= centre.y + half; ++y)
        for (int x = centre.x - half; x <= centre.x + half; ++x) {
            if (x < 0 || y < 0) continue;  // off the screen
            const COLORREF c = p.at(x, y);
            r += GetRValue(c);
            g += GetGValue(c);
            b += GetBValue(c);
            ++n;
        }
    const auto mean = [n](int sum) { return static_cast<BYTE>((2 * sum + n) / (2 * n)); };
    return RGB(mean(r), mean(g), mean(b));
}

class ColourInfo : public ::testing::Test {
protected:
    void SetUp() override {
        effects::current().exitProcess = [](UINT) {};
    }
    FrmMain& start() {
        form = picker_tests::startedForm(kApp);
        return *form;
    }
    HWND box() { return form->control(FrmMain::Text1).hwnd(); }
    HWND swatch() { return form->control(FrmMain::Picture1).hwnd(); }
    COLORREF colour() { return static_cast<COLORREF>(form->currentColor()); }
    // Sampling on, with a timer that will not tick during the test.
    void sampleWithoutTicks() {
        pressKey(VK_F2, box());
        ASSERT_TRUE(form->Timer1().enabled());
        form->Timer1().setInterval(3600 * 1000);
    }
    void setColour(COLORREF c) {
        form->control(FrmMain::Picture1).setBackColor(c);
        form->UpdateText();
    }
    void pressCtrlP() {
        HeldKey ctrl(VK_CONTROL);
        pressKey('P', box());
    }
    // The swatch's tooltip, as the pointer coming over it makes it.
    std::string swatchTip() {
        PostMessageA(swatch(), WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
        settle();
        return form->control(FrmMain::Picture1).tooltipText();
    }

    ScratchKey store{kApp};
    effects::Override seam;
    std::unique_ptr<FrmMain> form;
};

}  // namespace

// The mean of 1, 3 and 5 pixels square over a one-pixel checkerboard, read
// from the screen by the real tick: 5 of one colour and 4 of the other at
// 3 x 3, and only what is on the screen at its corner.
TEST_F(ColourInfo, TheStoredAverageTakesTheMeanOfTheSquareUnderThePointer) {
    // #204060 and #E0C0A0: 5 dark and 4 light give red (5*32 + 4*224) / 9 =
    // 117.3, green 120.9, blue 124.4.
    EXPECT_EQ(Patterns::kDark, RGB(0x20, 0x40, 0x60));
    EXPECT_EQ(Patterns::kLight, RGB(0xE0, 0xC0, 0xA0));
    Patterns patterns(0, 0);
    const struct {
        const char* what;
        const char* stored;
        int side;
        POINT at;         // in the pattern window, which is at the screen's corner
        COLORREF byHand;  // 0: worked out from the pattern
    } rows[] = {
        {"one pixel, dark", "1", 1, {60, 60}, Patterns::kDark},
        {"one pixel, light", "1", 1, {61, 60}, Patterns::kLight},
        {"3 x 3 round a dark one", "3", 3, {60, 60}, RGB(117, 121, 124)},
        {"3 x 3 round a light one", "3", 3, {61, 60}, 0},
        {"5 x 5 round a dark one", "5", 5, {60, 60}, 0},
        {"3 x 3 across the red line", "3", 3, {Patterns::kLineX, 150}, 0},
        {"5 x 5 where the lines cross", "5", 5, {Patterns::kLineX + 1, Patterns::kLineY - 1}, 0},
        {"3 x 3 at the screen's corner: 4 pixels", "3", 3, {0, 0}, RGB(128, 128, 128)},
        {"5 x 5 one in from the corner: 16 pixels", "5", 5, {1, 1}, 0},
        {"a bad stored value gives one pixel", "4", 1, {61, 61}, Patterns::kDark},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        store.setString("Average", row.stored, "Options");
        start();
        EXPECT_EQ(form->average(), row.side);
        testing_support::moveCursor(row.at.x, row.at.y);
        sampleWithoutTicks();
        form->Timer1_Timer();
        settle();
        const COLORREF want = row.byHand ? row.byHand : expectedMean(patterns, row.at, row.side);
        EXPECT_EQ(colour(), want) << std::hex << colour() << " not " << want;
        form.reset();
        testing_support::deleteTree(store.path());
    }
}

// F4 while sampling steps 1, 3, 5 and back to 1, keeps the choice, shows the
// new mean at once, and the loupe frames the whole square; outside sampling
// F4 does nothing; the arrow keys still move by one pixel.
TEST_F(ColourInfo, F4StepsTheSquareWhileSamplingAndTheLoupeFramesItWhole) {
    Patterns patterns(40, 40);
    start();
    const POINT p = patterns.screen(60, 60);
    testing_support::moveCursor(p.x, p.y);
    pressKey(VK_F4, box());
    EXPECT_EQ(form->average(), 1) << "not sampling";
    EXPECT_FALSE(store.hasValue("Average", "Options"));
    sampleWithoutTicks();
    form->Timer1_Timer();
    settle();
    for (const int side : {3, 5, 1, 3}) {
        SCOPED_TRACE(side);
        pressKey(VK_F4, box());
        settle();
        EXPECT_EQ(form->average(), side);
        EXPECT_EQ(store.getString("Average", "Options"), std::to_string(side));
        EXPECT_EQ(colour(), expectedMean(patterns, p, side)) << "at once, without a tick";
        // The frame runs round the whole square, in the colour that stands
        // out against the square's mean.
        const picker::Loupe& lp = form->loupe();
        ASSERT_TRUE(IsWindowVisible(lp.hwnd()));
        EXPECT_EQ(lp.area(), side);
        POINT origin{lp.viewLeft(), lp.viewOrigin()};
        ClientToScreen(lp.hwnd(), &origin);
        const int z = lp.zoom(), from = lp.cells() / 2 - side / 2;
        const int left = origin.x + from * z, top = origin.y + from * z, length = side * z;
        const COLORREF mark = picker::loupe::markColour(expectedMean(patterns, p, side));
        util::WindowDC screen = util::WindowDC::ofClient(nullptr);
        for (int t = 1; t <= lp.markThickness(); ++t) {
            EXPECT_EQ(GetPixel(screen.get(), left - t, top + length / 2), mark);
            EXPECT_EQ(GetPixel(screen.get(), left + length - 1 + t, top + length / 2), mark);
            EXPECT_EQ(GetPixel(screen.get(), left + length / 2, top - t), mark);
            EXPECT_EQ(GetPixel(screen.get(), left + length / 2, top + length - 1 + t), mark);
        }
        // Inside the frame, the square's own pixels, enlarged.
        EXPECT_EQ(GetPixel(screen.get(), left + z / 2, top + z / 2), patterns.at(p.x - side / 2, p.y - side / 2));
    }
    // Alt+F4 is the window's close, not a step.
    {
        HeldKey alt(VK_MENU);
        pressKey(VK_F4, box());
    }
    EXPECT_EQ(form->average(), 3);
    pressKey(VK_RIGHT, box());
    // The loupe's name, which screen readers read, follows once the pointer rests.
    const std::string place = picker::loupe::coordinatesText({p.x + 1, p.y});
    EXPECT_TRUE(
        testing_support::pumpUntil([&] { return testing_support::windowText(form->loupe().hwnd()) == place; }, 3000));
    EXPECT_EQ(colour(), expectedMean(patterns, {p.x + 1, p.y}, 3));
}

// Ctrl+P pins the current colour, sampling or not; what is shown then
// carries the contrast against it; pressed again it unpins. Held down, it
// pins once. It types nothing into the text box.
TEST_F(ColourInfo, CtrlPPinsAndUnpinsAndTheContrastShowsEverywhere) {
    start();
    setColour(RGB(0x76, 0x76, 0x76));
    EXPECT_FALSE(form->pinned());
    pressCtrlP();
    ASSERT_TRUE(form->pinned());
    EXPECT_EQ(*form->pinned(), RGB(0x76, 0x76, 0x76));
    EXPECT_EQ(form->control(FrmMain::Text1).text(), "767676") << "no character typed";

    // Published pairs against a pinned white.
    setColour(RGB(255, 255, 255));
    pressCtrlP();
    EXPECT_FALSE(form->pinned());
    pressCtrlP();
    ASSERT_TRUE(form->pinned());
    EXPECT_EQ(*form->pinned(), RGB(255, 255, 255));
    const struct {
        COLORREF c;
        const char* text;
        const char* description;
        const char* tip;
    } rows[] = {
        {RGB(0x76, 0x76, 0x76), "767676", "grey (gray); contrast 4.54:1 with white, AA",
         "grey (gray)\ncontrast 4.54:1 with white, AA"},
        {RGB(0x77, 0x77, 0x77), "777777", "grey (gray); contrast 4.47:1 with white, AA large",
         "grey (gray)\ncontrast 4.47:1 with white, AA large"},
        {RGB(0, 0, 0), "000000", "black; contrast 21.00:1 with white, AAA", "black\ncontrast 21.00:1 with white, AAA"},
        {RGB(255, 0, 0), "0000FF", "vivid red (red); contrast 3.99:1 with white, AA large",
         "vivid red (red)\ncontrast 3.99:1 with white, AA large"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        setColour(row.c);
        const auto text = readAccessible(box());
        EXPECT_EQ(text.value, row.text);
        EXPECT_EQ(text.description, row.description);
        EXPECT_EQ(readAccessible(swatch()).value, std::string(row.text) + ", " + row.description);
        EXPECT_EQ(swatchTip(), row.tip);
    }
    // Held down, the keyboard repeats the press: one pin for all of them.
    {
        HeldKey ctrl(VK_CONTROL);
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA('P', 0)) << 16;
        // An even number of presses: one pin each would end where it began.
        for (int i = 0; i < 4; ++i) PostMessageA(box(), WM_KEYDOWN, 'P', 1 | scan | (i ? LPARAM{1} << 30 : 0));
        PostMessageA(box(), WM_KEYUP, 'P', 1 | scan | (LPARAM{3} << 30));
        settle();
    }
    EXPECT_FALSE(form->pinned());
    EXPECT_EQ(readAccessible(box()).description, "vivid red (red)");
    EXPECT_EQ(swatchTip(), "vivid red (red)");
    EXPECT_EQ(form->control(FrmMain::Text1).text(), "0000FF");
    // P alone is the text box's.
    pressKey('P', box());
    EXPECT_FALSE(form->pinned());
}

// While sampling, the loupe shows the name, the nearest CSS colour and, with
// a colour pinned, a square of that colour and the contrast against it.
TEST_F(ColourInfo, TheLoupeNamesTheColourAndShowsThePinnedOne) {
    Patterns patterns(40, 40);
    start();
    setColour(RGB(0x12, 0x34, 0x56));
    const POINT p = patterns.screen(200, 150);  // the grey ground, #808080
    testing_support::moveCursor(p.x, p.y);
    sampleWithoutTicks();
    form->Timer1_Timer();
    settle();
    const picker::Loupe& lp = form->loupe();
    ASSERT_TRUE(IsWindowVisible(lp.hwnd()));
    EXPECT_EQ(lp.info().name, "grey");
    EXPECT_EQ(lp.info().css, "gray");
    EXPECT_FALSE(lp.info().pinned);
    RECT before{};
    GetClientRect(lp.hwnd(), &before);

    pressCtrlP();  // pins the grey
    ASSERT_TRUE(form->pinned());
    RECT pinned{};
    GetClientRect(lp.hwnd(), &pinned);
    EXPECT_EQ(pinned.bottom - before.bottom, lp.lineHeight()) << "a line more for the contrast, at once";
    const POINT red = patterns.screen(Patterns::kLineX, 150);
    testing_support::moveCursor(red.x, red.y);
    form->Timer1_Timer();
    settle();
    EXPECT_EQ(lp.info().name, "vivid red");
    EXPECT_EQ(lp.info().css, "red");
    ASSERT_TRUE(lp.info().pinned);
    EXPECT_EQ(*lp.info().pinned, RGB(0x80, 0x80, 0x80));
    // #FF0000 on #808080: (0.2126 + 0.05) / (0.2159 + 0.05) = 0.98, so the
    // lighter grey over the red: (0.2159 + 0.05) / (0.2126 + 0.05) = 1.01.
    EXPECT_EQ(lp.info().contrast, "1.01:1 fails");
    RECT after{};
    GetClientRect(lp.hwnd(), &after);
    EXPECT_EQ(after.bottom - before.bottom, lp.lineHeight()) << "a line more for the contrast";
    // The pinned colour's square is drawn in the last line.
    const RECT label = lp.labelRect();
    util::WindowDC dc = util::WindowDC::ofClient(lp.hwnd());
    int grey = 0;
    for (int y = label.bottom - lp.lineHeight(); y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x) grey += GetPixel(dc.get(), x, y) == RGB(0x80, 0x80, 0x80);
    EXPECT_GT(grey, 4);
}

// A screen reader hears of a new name only with a new colour; a tick with
// the colour unchanged tells nothing and changes nothing.
TEST_F(ColourInfo, ANameIsToldOnlyWhenTheColourChanges) {
    start();
    testing_support::WinEventRecorder textEvents(box());
    testing_support::WinEventRecorder swatchEvents(swatch());
    setColour(RGB(0x46, 0x82, 0xB4));
    EXPECT_EQ(textEvents.count(EVENT_OBJECT_DESCRIPTIONCHANGE), 1);
    EXPECT_EQ(readAccessible(box()).description, "greyish blue (steelblue)");
    EXPECT_EQ(readAccessible(swatch()).value, "B48246, greyish blue (steelblue)");
    setColour(RGB(0x46, 0x82, 0xB4));
    form->UpdateText();
    EXPECT_EQ(textEvents.count(EVENT_OBJECT_DESCRIPTIONCHANGE), 1);
    EXPECT_EQ(swatchEvents.count(EVENT_OBJECT_VALUECHANGE), 1);
    // Pinning changes what is said, not the value's text: both are told.
    pressCtrlP();
    EXPECT_EQ(textEvents.count(EVENT_OBJECT_DESCRIPTIONCHANGE), 2);
    EXPECT_EQ(swatchEvents.count(EVENT_OBJECT_VALUECHANGE), 2);
    EXPECT_EQ(readAccessible(box()).description, "greyish blue (steelblue); contrast 1.00:1 with greyish blue, fails");
}
