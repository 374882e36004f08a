// The window layer under Wine with real windows: geometry in twips at the
// display's DPI, control events, key preview, dialog keys and timers.
#include "ui.h"
#include "effects.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace ui;
using testing_support::click;
using testing_support::pressKey;
using testing_support::pumpFor;
using testing_support::settle;

namespace {

enum { kText = 100, kCheck, kPush, kOptA, kOptB, kOptC, kOk, kCancel, kLabel, kPicture, kOther };

// One control a row, its properties packed as in a form file.
// clang-format off
const ControlSpec kControls[] = {
    {.kind = Kind::TextBox, .id = kText, .left = 345, .top = 30, .width = 1125, .height = 300, .tabIndex = 0,
     .maxLength = 5},
    {.kind = Kind::CheckBox, .id = kCheck, .caption = "Check", .left = 30, .top = 400, .width = 1500,
     .height = 300, .tabIndex = 1},
    {.kind = Kind::CheckBox, .id = kPush, .caption = "P", .left = 1545, .top = 30, .width = 870, .height = 300,
     .tabIndex = 2, .graphical = true},
    {.kind = Kind::OptionButton, .id = kOptA, .caption = "A", .left = 30, .top = 800, .width = 1500,
     .height = 300, .tabIndex = 3, .value = true},
    {.kind = Kind::OptionButton, .id = kOptB, .caption = "B", .left = 30, .top = 1100, .width = 1500,
     .height = 300, .tabIndex = 4},
    {.kind = Kind::CommandButton, .id = kOk, .caption = "OK", .left = 2000, .top = 400, .width = 1000,
     .height = 330, .tabIndex = 5, .defaultButton = true},
    {.kind = Kind::CommandButton, .id = kCancel, .caption = "Cancel", .left = 2000, .top = 800, .width = 1000,
     .height = 330, .tabIndex = 6, .cancelButton = true},
    {.kind = Kind::OptionButton, .id = kOptC, .caption = "C", .left = 30, .top = 1400, .width = 1500,
     .height = 300, .tabIndex = 7},
    {.kind = Kind::Label, .id = kLabel, .caption = "A label", .left = 2000, .top = 1200, .width = 1500,
     .height = 255, .tabIndex = 8},
    {.kind = Kind::PictureBox, .id = kPicture, .left = 0, .top = 30, .width = 300, .height = 300,
     .tabIndex = 9, .border = true},
};
// clang-format on

class FormTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.create(kControls);
        form.show();
        settle();
    }
    testing_support::HookedForm form{FormSpec{.caption = "Layer test",
                                              .clientWidth = 4065,
                                              .clientHeight = 2205,
                                              .keyPreview = true,
                                              .placement = Placement::At,
                                              .left = 600,
                                              .top = 600}};
};

RECT clientRectOnScreen(HWND w) {
    RECT r{};
    GetClientRect(w, &r);
    MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

TEST(Twips, FollowTheDisplayDpi) {
    const char* dpiText = std::getenv("UTIL_DPI");
    const int dpi = dpiText ? std::atoi(dpiText) : 96;
    HDC dc = GetDC(nullptr);
    ASSERT_EQ(GetDeviceCaps(dc, LOGPIXELSX), dpi) << "the prefix's LogPixels did not take";
    ReleaseDC(nullptr, dc);
    EXPECT_DOUBLE_EQ(twipsPerPixelX(), 1440.0 / dpi);
    EXPECT_DOUBLE_EQ(twipsPerPixelY(), 1440.0 / dpi);
    EXPECT_EQ(toPixelsX(2580), dpi == 96 ? 172 : 215);
    EXPECT_EQ(toPixelsY(720), dpi == 96 ? 48 : 60);
}

// Worked out by hand; the halves are what tell the layer's rule (away from
// zero) from halves-to-even, which gives 2, 34, 0 and -2 on those rows.
TEST(Twips, HalfPixelsRoundAwayFromZero) {
    const struct {
        int twips, dpi, pixels;
    } rows[] = {
        {30, 120, 3},      // 2.5
        {345, 144, 35},    // 34.5
        {6, 120, 1},       // 0.5
        {-30, 120, -3},    // -2.5
        {18, 120, 2},      // 1.5
        {355, 144, 36},    // 35.5
        {7, 96, 0},        // 0.467
        {8, 96, 1},        // 0.533
        {2580, 120, 215},  // exact
        {1425, 144, 143},  // 142.5
        {0, 144, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.twips << " twips at " << r.dpi << " dpi");
        EXPECT_EQ(toPixels(r.twips, r.dpi), r.pixels);
        EXPECT_EQ(testing_support::pixelsAt(r.twips, r.dpi), r.pixels) << "the tests' own oracle";
    }
    // At the screen's DPI the same rule: 30 twips are 2 pixels at 96 dpi, 2.5 at 120.
    const int dpi = testing_support::harnessDpi();
    EXPECT_EQ(toPixelsX(30), dpi == 96 ? 2 : 3);
    EXPECT_EQ(toPixelsY(6), dpi == 96 ? 0 : 1);
}

TEST(Rounding, TheTwoRulesDifferOnlyOnHalves) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        // clang-format off
        double value;
        int awayFromZero, toEven;
    } rows[] = {
        {0.5, 1, 0},      {1.5, 2, 2},     {2.5, 3, 2},       {34.5, 35, 34},  {-0.5, -1, 0},
        {-2.5, -3, -2},   {2.4999, 2, 2},  {2.5001, 3, 3},    {-2.5001, -3, -3}, {7.0, 7, 7},
        {nan, 0, 0},      {1e300, INT_MAX, INT_MAX},          {-1e300, INT_MIN, INT_MIN},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value);
        // clang-format on
        EXPECT_EQ(roundHalfAwayFromZero(r.value), r.awayFromZero);
        EXPECT_EQ(roundHalfToEven(r.value), r.toEven);
    }
}

TEST_F(FormTest, ClientAreaAndControlsHaveTheirTwipsSizeInPixels) {
    RECT c{};
    GetClientRect(form.hwnd(), &c);
    EXPECT_EQ(c.right, testing_support::screenPixels(4065));
    EXPECT_EQ(c.bottom, testing_support::screenPixels(2205));
    const RECT client = clientRectOnScreen(form.hwnd());
    for (const ControlSpec& s : kControls) {
        SCOPED_TRACE(s.id);
        RECT r{};
        GetWindowRect(form.control(s.id).hwnd(), &r);
        EXPECT_EQ(r.left - client.left, testing_support::screenPixels(s.left));
        EXPECT_EQ(r.top - client.top, testing_support::screenPixels(s.top));
        EXPECT_EQ(r.right - r.left, testing_support::screenPixels(s.width));
        EXPECT_EQ(r.bottom - r.top, testing_support::screenPixels(s.height));
    }
    EXPECT_EQ(form.leftTwips(), testing_support::screenPixels(600) * 1440.0 / testing_support::harnessDpi());
}

TEST_F(FormTest, OuterSizeSetInTwipsIsTheFrame) {
    form.setHeightTwips(720);
    form.setWidthTwips(2580);
    RECT r{};
    GetWindowRect(form.hwnd(), &r);
    EXPECT_EQ(r.right - r.left, testing_support::screenPixels(2580));
    EXPECT_EQ(r.bottom - r.top, testing_support::screenPixels(720));
    EXPECT_EQ(r.left, testing_support::screenPixels(600));
}

TEST_F(FormTest, FirstControlInTabOrderHasTheFocusAndTabWalksTheOrder) {
    EXPECT_EQ(GetFocus(), form.control(kText).hwnd());
    // Only the selected option button of a group is a tab stop.
    const int order[] = {kCheck, kPush, kOptA, kOk, kCancel, kPicture, kText};
    for (int id : order) {
        pressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), form.control(id).hwnd()) << "expected control " << id;
    }
    form.control(kOptC).setValue(true);
    form.control(kCancel).setFocus();
    pressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), form.control(kOptC).hwnd());
}

TEST_F(FormTest, ArrowsMoveWithinTheOptionGroupSelectingAsTheyGo) {
    std::vector<int> clicks;
    for (int id : {kOptA, kOptB, kOptC}) form.control(id).onClick = [&clicks, id] { clicks.push_back(id); };
    form.control(kOptA).setFocus();
    // C is after the buttons in the tab order and still one of the group.
    const struct {
        int key, to;
    } steps[] = {{VK_DOWN, kOptB}, {VK_RIGHT, kOptC}, {VK_DOWN, kOptA}, {VK_UP, kOptC}, {VK_LEFT, kOptB}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.to);
        const size_t before = clicks.size();
        pressKey(step.key);
        EXPECT_EQ(GetFocus(), form.control(step.to).hwnd());
        for (int id : {kOptA, kOptB, kOptC}) EXPECT_EQ(form.control(id).value(), id == step.to) << id;
        EXPECT_EQ(clicks.size(), before + 1) << "selecting runs the click handler once";
        EXPECT_EQ(clicks.back(), step.to);
        EXPECT_TRUE(GetWindowLongPtrA(form.control(step.to).hwnd(), GWL_STYLE) & WS_TABSTOP);
    }
    // A disabled option is passed over.
    form.control(kOptC).setEnabled(false);
    pressKey(VK_DOWN);
    pressKey(VK_DOWN);
    EXPECT_EQ(GetFocus(), form.control(kOptB).hwnd());
    EXPECT_TRUE(form.control(kOptB).value());
    // Tab leaves the group for the next stop after the selected option.
    pressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), form.control(kOk).hwnd());
}

TEST_F(FormTest, ArrowsOutsideAnOptionGroupMoveNothing) {
    for (int id : {kCheck, kPush, kOk, kCancel, kPicture}) {
        SCOPED_TRACE(id);
        for (int key : {VK_DOWN, VK_UP, VK_RIGHT, VK_LEFT}) {
            form.control(id).setFocus();
            pressKey(key);
            EXPECT_EQ(GetFocus(), form.control(id).hwnd()) << "key " << key;
        }
    }
    EXPECT_TRUE(form.control(kOptA).value()) << "no option changed";
}

namespace {
std::vector<std::string> g_failures;
}  // namespace

TEST_F(FormTest, AHandlerThatThrowsIsReportedAndTheFormLivesOn) {
    g_failures.clear();
    effects::Override seam;
    int boxes = 0;
    effects::current().messageBox = [&](HWND, LPCSTR, LPCSTR, UINT) {
        ++boxes;
        return IDOK;
    };
    const auto previous = ui::setFailureReporter([](const char* what) { g_failures.emplace_back(what); });
    int clicks = 0;
    form.control(kOk).onClick = [&] { form.control(9999).setText("no such control"); };
    form.control(kCancel).onClick = [&] { ++clicks; };
    click(form.control(kOk).hwnd());
    click(form.control(kCancel).hwnd());
    ui::setFailureReporter(previous);
    ASSERT_EQ(g_failures.size(), 1u);
    EXPECT_NE(g_failures[0].find("no such control"), std::string::npos) << g_failures[0];
    EXPECT_NE(g_failures[0].find("Layer test"), std::string::npos) << "the window is named: " << g_failures[0];
    EXPECT_EQ(clicks, 1) << "the form goes on handling messages";
    EXPECT_EQ(boxes, 1) << "the user is told";
}

TEST_F(FormTest, SettingAValueFromCodeClicksOnlyOnChange) {
    int checkClicks = 0, aClicks = 0, bClicks = 0;
    form.control(kCheck).onClick = [&] { ++checkClicks; };
    form.control(kOptA).onClick = [&] { ++aClicks; };
    form.control(kOptB).onClick = [&] { ++bClicks; };

    form.control(kCheck).setValue(false);
    EXPECT_EQ(checkClicks, 0);
    form.control(kCheck).setValue(true);
    form.control(kCheck).setValue(true);
    EXPECT_EQ(checkClicks, 1);
    EXPECT_TRUE(form.control(kCheck).value());

    form.control(kOptA).setValue(true);
    EXPECT_EQ(aClicks, 0);
    form.control(kOptB).setValue(true);
    EXPECT_EQ(bClicks, 1);
    EXPECT_FALSE(form.control(kOptA).value());
    EXPECT_TRUE(form.control(kOptB).value());
    EXPECT_EQ(SendMessageA(form.control(kOptA).hwnd(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(form.control(kOptB).hwnd(), BM_GETCHECK, 0, 0), BST_CHECKED);
}

TEST_F(FormTest, UserClicksRunTheSameHandlers) {
    int checkClicks = 0, cClicks = 0;
    form.control(kPush).onClick = [&] { ++checkClicks; };
    form.control(kOptC).onClick = [&] { ++cClicks; };
    click(form.control(kPush).hwnd());
    EXPECT_EQ(checkClicks, 1);
    EXPECT_TRUE(form.control(kPush).value());
    click(form.control(kOptC).hwnd());
    click(form.control(kOptC).hwnd());
    EXPECT_EQ(cClicks, 1) << "a click on the selected option changes nothing";
    EXPECT_TRUE(form.control(kOptC).value());
    EXPECT_FALSE(form.control(kOptA).value());
}

TEST_F(FormTest, KeyPreviewSeesReleasesFirstAndCanSwallowThem) {
    std::vector<int> seen;
    int controlSaw = -1;
    form.keyUpHook = [&](int key) {
        seen.push_back(key);
        return key == VK_F2 ? 0 : key;
    };
    form.control(kText).onKeyUp = [&](int key) {
        controlSaw = key;
        return key;
    };
    pressKey(VK_F2, form.control(kText).hwnd());
    EXPECT_EQ(seen, std::vector<int>{VK_F2});
    EXPECT_EQ(controlSaw, -1);
    pressKey(VK_F3, form.control(kText).hwnd());
    EXPECT_EQ(controlSaw, VK_F3);
    pressKey(VK_F2, form.control(kPicture).hwnd());
    pressKey(VK_F2, form.control(kOk).hwnd());
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(FormTest, EnterAndEscReachTheDefaultAndCancelButtons) {
    int ok = 0, cancel = 0;
    form.control(kOk).onClick = [&] { ++ok; };
    form.control(kCancel).onClick = [&] { ++cancel; };
    pressKey(VK_RETURN, form.control(kText).hwnd());
    pressKey(VK_ESCAPE, form.control(kText).hwnd());
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 1);
    form.control(kOk).setEnabled(false);
    form.control(kCancel).setEnabled(false);
    pressKey(VK_RETURN, form.control(kText).hwnd());
    pressKey(VK_ESCAPE, form.control(kText).hwnd());
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 1);
}

TEST_F(FormTest, TextBoxKeepsToItsMaximumLength) {
    SendMessageA(form.control(kText).hwnd(), WM_CHAR, 'a', 0);
    for (char ch : std::string("bcdefg")) SendMessageA(form.control(kText).hwnd(), WM_CHAR, ch, 0);
    EXPECT_EQ(form.control(kText).text(), "abcde");
}

TEST_F(FormTest, LabelClicksOnReleaseInsideAndReportsEveryPress) {
    Control& label = form.control(kLabel);
    int clicks = 0;
    std::vector<int> buttons;
    label.onClick = [&] { ++clicks; };
    label.onMouseDown = [&](const MouseEvent& e) { buttons.push_back(e.button); };
    click(label.hwnd());
    EXPECT_EQ(clicks, 1);
    PostMessageA(label.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(label.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(500, 500));
    PostMessageA(label.hwnd(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
    settle();
    EXPECT_EQ(clicks, 1) << "released outside: no click";
    EXPECT_EQ(buttons, (std::vector<int>{1, 1, 2}));
    // A double-click is one click; its second press still reports a press.
    PostMessageA(label.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(label.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    PostMessageA(label.hwnd(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageA(label.hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    settle();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(buttons, (std::vector<int>{1, 1, 2, 1, 1}));
}

TEST_F(FormTest, PictureMouseDownCarriesTwipsAndTheRawMessage) {
    MouseEvent got;
    form.control(kPicture).onMouseDown = [&](const MouseEvent& e) { got = e; };
    PostMessageA(form.control(kPicture).hwnd(), WM_LBUTTONDOWN, 9999, 514);
    settle();
    EXPECT_EQ(got.raw, 514);
    EXPECT_DOUBLE_EQ(got.x, 514 * twipsPerPixelX());
}

TEST_F(FormTest, TimersTickOnlyWhileEnabled) {
    int ticks = 0;
    Timer& t = form.addTimer(1, 20, false);
    t.onTick = [&] { ++ticks; };
    pumpFor(120);  // long enough for ticks that must not come
    EXPECT_EQ(ticks, 0);
    t.setEnabled(true);
    EXPECT_TRUE(testing_support::pumpUntil([&] { return ticks >= 2; }, 2000));
    t.setEnabled(false);
    settle();
    const int after = ticks;
    pumpFor(120);  // long enough for ticks that must not come
    EXPECT_EQ(ticks, after);
}

// A form made smaller than its layout may leave out what lies wholly outside
// its client area: Tab, access keys and screen readers then pass it by, and
// the keyboard never stays on it. Left in, everything is as the table says.
TEST(FormLeavingOut, ControlsOutsideTheClientAreaLeaveTheTabOrderAndTheirAccessKeysDoNothing) {
    enum { kBox = 100, kNear, kFar, kAlpha, kBeta };
    // clang-format off
    const ControlSpec strip[] = {
        {.kind = Kind::TextBox, .id = kBox, .left = 30, .top = 30, .width = 1000, .height = 300, .tabIndex = 0},
        {.kind = Kind::CommandButton, .id = kNear, .caption = "&Near", .left = 1100, .top = 30, .width = 900,
         .height = 300, .tabIndex = 1},
        {.kind = Kind::CommandButton, .id = kFar, .caption = "&Far", .left = 30, .top = 1500, .width = 900,
         .height = 330, .tabIndex = 2},
        {.kind = Kind::OptionButton, .id = kAlpha, .caption = "&Alpha", .left = 30, .top = 900, .width = 1500,
         .height = 300, .tabIndex = 3, .value = true},
        {.kind = Kind::OptionButton, .id = kBeta, .caption = "&Beta", .left = 30, .top = 1200, .width = 1500,
         .height = 300, .tabIndex = 4},
    };
    // clang-format on
    for (const bool leaveOut : {false, true}) {
        SCOPED_TRACE(leaveOut ? "left out" : "left in");
        testing_support::HookedForm form{FormSpec{.caption = "Strip",
                                                  .clientWidth = 3000,
                                                  .clientHeight = 2000,
                                                  .placement = Placement::At,
                                                  .left = 600,
                                                  .top = 600}};
        form.create(strip);
        std::vector<int> clicks;
        for (int id : {kNear, kFar}) form.control(id).onClick = [&clicks, id] { clicks.push_back(id); };
        form.show();
        settle();
        // The keyboard on a control that is about to go out of sight.
        form.control(kFar).setFocus();
        form.leaveOutOffClient(leaveOut);
        // Only the top strip stays inside the client area.
        form.setHeightTwips(form.heightTwips() - 2000 + 600);
        settle();
        RECT client{};
        GetClientRect(form.hwnd(), &client);
        ASSERT_GT(client.bottom, form.pixels(30));
        ASSERT_LT(client.bottom, form.pixels(900));
        if (leaveOut) {
            EXPECT_EQ(GetFocus(), form.control(kBox).hwnd()) << "the keyboard left the hidden control";
        }
        form.control(kBox).setFocus();
        std::vector<int> expected = {kNear, kBox};
        if (!leaveOut) expected = {kNear, kFar, kAlpha, kBox};
        for (int id : expected) {
            pressKey(VK_TAB);
            EXPECT_EQ(GetFocus(), form.control(id).hwnd()) << "expected " << id;
        }
        // Selecting another option from code keeps it out of the tab order.
        form.control(kBeta).setValue(true);
        EXPECT_EQ((GetWindowLongPtrA(form.control(kBeta).hwnd(), GWL_STYLE) & WS_TABSTOP) != 0, !leaveOut);
        // Access keys: the one in sight works either way, the other only left in.
        form.control(kBox).setFocus();
        testing_support::pressAltKey('N');
        testing_support::pressAltKey('F');
        settle();
        std::vector<int> pressed = {kNear};
        if (!leaveOut) pressed = {kNear, kFar};
        EXPECT_EQ(clicks, pressed);
        // What a screen reader reads of each.
        for (int id : {kBox, kNear, kFar, kAlpha, kBeta}) {
            const bool outside = id == kFar || id == kAlpha || id == kBeta;
            const auto read = testing_support::readAccessible(form.control(id).hwnd());
            EXPECT_EQ((read.state & STATE_SYSTEM_OFFSCREEN) != 0, leaveOut && outside) << id;
            EXPECT_EQ(form.control(id).offClient(), leaveOut && outside) << id;
        }
        // Made large again, everything is back.
        form.setHeightTwips(form.heightTwips() + 2000);
        settle();
        for (int id : {kFar, kAlpha, kBeta}) EXPECT_FALSE(form.control(id).offClient()) << id;
    }
}

TEST(FormLeavingOut, AnAccessKeyIsTheLetterAfterASingleAmpersand) {
    const struct {
        const char* caption;
        char key;
    } rows[] = {{"&Near", 'n'},   {"E&xit", 'x'}, {"= &&H Style", 0}, {"&&&Both", 'b'}, {"None", 0},
                {"Trailing&", 0}, {"", 0},        {"&1st", '1'}};
    for (const auto& r : rows) EXPECT_EQ(accessKeyOf(r.caption), r.key) << r.caption;
}

TEST_F(FormTest, UnloadCanBeRefused) {
    bool refuse = true;
    int asked = 0;
    form.cancelUnloadHook = [&] {
        ++asked;
        return refuse;
    };
    PostMessageA(form.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    settle();
    EXPECT_TRUE(IsWindow(form.hwnd()));
    refuse = false;
    form.unload();
    settle();
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(form.created());
}

TEST(FormPlacement, CentredAndFixedDialogWithoutTaskbarButton) {
    Form f{FormSpec{.caption = "Centred",
                    .clientWidth = 5730,
                    .clientHeight = 3555,
                    .border = Border::FixedDialog,
                    .minMaxBoxes = false,
                    .taskbarButton = false,
                    .placement = Placement::CentreScreen}};
    f.create({});
    RECT r{};
    GetWindowRect(f.hwnd(), &r);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_NEAR(r.left, (sw - (r.right - r.left)) / 2.0, 1);
    EXPECT_NEAR(r.top, (sh - (r.bottom - r.top)) / 2.0, 1);
    const LONG_PTR style = GetWindowLongPtrA(f.hwnd(), GWL_STYLE);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_NE(GetWindow(f.hwnd(), GW_OWNER), nullptr) << "owned windows get no taskbar button";
    EXPECT_FALSE(GetWindowLongPtrA(f.hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
}
