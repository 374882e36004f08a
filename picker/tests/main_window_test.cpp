// The colour picker's main window under Wine: real windows, focus, timers,
// the real registry and the real screen; only the colour dialog, help and the
// end of the process are recorded instead of happening.
#include "effects.h"
#include "frm_main.h"
#include "started_form.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using picker::FrmMain;
using testing_support::click;
using testing_support::pressKey;
using testing_support::pumpFor;
using testing_support::ScratchKey;
using testing_support::settle;

namespace {

// The scratch key and the form are opened under this same name, so what a test writes through
// store is what the form reads at its start.
constexpr const char* kApp = "ravlin-test";

// What the replaced effects were called with, and what they answer. The dialog's record is copied
// by value, but its lpCustColors still points into the caller's array, which may change after the
// call; that is why the sixteen colours are copied out separately at the time of the call.
struct Recorder {
    std::vector<CHOOSECOLORA> dialogs;
    std::vector<std::vector<COLORREF>> customColours;
    // By default the dialog is cancelled; a test that wants a colour sets both the answer and
    // dialogColour before it clicks.
    BOOL dialogAnswer = FALSE;
    COLORREF dialogColour = 0;
    std::vector<UINT> exits;
};

class MainWindow : public ::testing::Test {
protected:
    // The hooks are put in place before any form exists, so the form cannot reach the real dialog
    // or end the test process. They capture the fixture and write to rec, which is why they may
    // only be called while the fixture lives.
    void SetUp() override {
        auto& t = effects::current();
        t.chooseColor = [this](CHOOSECOLORA* cc) {
            rec.dialogs.push_back(*cc);
            // CHOOSECOLOR defines lpCustColors as an array of exactly sixteen colours, hence the
            // fixed end. The copy is taken before the next line changes entry 3, so it shows what
            // the form handed in and not what the dialog gave back.
            rec.customColours.emplace_back(cc->lpCustColors, cc->lpCustColors + 16);
            // Written whether the dialog is accepted or cancelled. As a COLORREF the low byte is
            // red, so 0x123456 is red 0x56, green 0x34, blue 0x12, and shows up in the store as
            // #563412.
            cc->lpCustColors[3] = 0x123456;  // what a user defines there comes back next time
            // On a cancel rgbResult keeps the value the form put there, which lets a test see what
            // the form does with its own starting value.
            if (rec.dialogAnswer) cc->rgbResult = rec.dialogColour;
            return rec.dialogAnswer;
        };
        // Unlike the real call this one returns, so the form goes on running after its exit button
        // and the test can look at it and at the store.
        t.exitProcess = [this](UINT code) { rec.exits.push_back(code); };
    }

    // Creates a form from whatever the store holds now, so stored settings must be written before
    // this call. On a second call the new form is built before the assignment destroys the old
    // one; the loops therefore call form.reset() first, so that two forms do not overlap.
    FrmMain& start() {
        form = picker_tests::startedForm(kApp);
        return *form;
    }

    std::string text() { return form->control(FrmMain::Text1).text(); }
    // Start and end of the selection in the text box, the end being one past the last selected
    // character: six selected characters read as {0, 6}.
    std::pair<DWORD, DWORD> selection() {
        // Starting at 99 keeps a message that was not answered from looking like an empty
        // selection at the start.
        DWORD a = 99, b = 99;
        SendMessageA(form->control(FrmMain::Text1).hwnd(), EM_GETSEL, reinterpret_cast<WPARAM>(&a),
                     reinterpret_cast<LPARAM>(&b));
        return {a, b};
    }
    // The outer rectangle in screen pixels, caption and borders included, which is what the window
    // sizes in twips describe.
    RECT frame() {
        RECT r{};
        GetWindowRect(form->hwnd(), &r);
        return r;
    }
    bool topmost() { return (GetWindowLongPtrA(form->hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
    // Relies on the six option buttons having consecutive ids from optStyle0. Gives the index of
    // the first one that is set, or -1 if none is, so a comparison with an index also fails when
    // no button is chosen.
    int selectedStyle() {
        for (int i = 0; i < 6; ++i)
            if (form->control(FrmMain::optStyle0 + i).value()) return i;
        return -1;
    }
    // Changes the swatch alone. The tests follow it with UpdateText or with a change of style
    // before they expect the text to show the new colour.
    void setColour(COLORREF c) { form->control(FrmMain::Picture1).setBackColor(c); }

    // Members are destroyed from the last one up: the form goes first, while the recorder its
    // hooks write to and the scratch key are still there. Keep form at the end when adding
    // members.
    ScratchKey store{kApp};
    effects::Override seam;
    Recorder rec;
    std::unique_ptr<FrmMain> form;
};

}  // namespace

TEST_F(MainWindow, FirstStartWithAnEmptyStore) {
    start();
    const RECT r = frame();
    // The compact size. At 96 DPI a pixel is 15 twips, so 2580 by 720 twips is 172 by 48 pixels.
    EXPECT_EQ(r.right - r.left, testing_support::screenPixels(2580));
    EXPECT_EQ(r.bottom - r.top, testing_support::screenPixels(720));
    RECT area{};  // the main monitor's, without the taskbar
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    // The difference may be odd, which puts the exact centre on half a pixel; the tolerance of 1
    // accepts rounding either way. A 172 pixel window in a 1367 pixel area belongs at 597.5, so
    // 597 and 598 both pass.
    EXPECT_NEAR(r.left, area.left + (area.right - area.left - (r.right - r.left)) / 2.0, 1);
    EXPECT_NEAR(r.top, area.top + (area.bottom - area.top - (r.bottom - r.top)) / 2.0, 1);
    EXPECT_EQ(selectedStyle(), 2);
    EXPECT_FALSE(topmost());
    EXPECT_FALSE(form->Timer1().enabled());
    EXPECT_EQ(form->currentColor(), 0xFFFFFF);
    EXPECT_EQ(text(), "FFFFFF");
    // The whole text is selected, so that typing or copying acts on the complete value.
    EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{6}));
    EXPECT_EQ(GetFocus(), form->control(FrmMain::Text1).hwnd());
    EXPECT_EQ(form->caption(), "Ravlin");
    EXPECT_FALSE(form->control(FrmMain::Check1).value());
    EXPECT_FALSE(form->control(FrmMain::Check2).value());
}

// The control table, in twips.
const testing_support::TwipsRow kRows[] = {
    {FrmMain::Text1, 345, 30, 1125, 300},          {FrmMain::Picture1, 0, 30, 300, 300},
    {FrmMain::Check1, 1545, 30, 870, 300},         {FrmMain::optStyle0, 30, 510, 2775, 315},
    {FrmMain::optStyle0 + 1, 30, 750, 2775, 315},  {FrmMain::optStyle0 + 2, 30, 990, 2775, 315},
    {FrmMain::optStyle0 + 3, 30, 1245, 2775, 315}, {FrmMain::optStyle0 + 4, 30, 1515, 2775, 315},
    {FrmMain::optStyle0 + 5, 30, 1785, 2775, 315}, {FrmMain::Command1, 2925, 585, 1035, 330},
    {FrmMain::Check2, 2610, 75, 1515, 225},        {FrmMain::Command2_0, 2925, 990, 1035, 330},
    {FrmMain::Command3, 2925, 1380, 1035, 330},    {FrmMain::cmdExit, 2925, 1785, 1035, 330},
};

TEST_F(MainWindow, ControlsSitAtTheirTwipsGeometry) {
    start();
    // The expanded size is chosen first, since the compact strip hides most of the controls in the
    // table.
    form->control(FrmMain::Check1).setValue(true);
    RECT client{};
    GetClientRect(form->hwnd(), &client);
    // A RECT is two points, hence the count of 2, and the null target means screen coordinates.
    // With the client corner in screen pixels, subtracting it from a control's window rectangle
    // gives the control's place inside the form.
    MapWindowPoints(form->hwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.id);
        RECT r{};
        GetWindowRect(form->control(row.id).hwnd(), &r);
        // Position and size are converted separately, and not as edges: at 96 DPI the text box's
        // left of 345 twips is 23 pixels and its width of 1125 is 75.
        EXPECT_EQ(r.left - client.left, testing_support::screenPixels(row.left));
        EXPECT_EQ(r.top - client.top, testing_support::screenPixels(row.top));
        EXPECT_EQ(r.right - r.left, testing_support::screenPixels(row.width));
        EXPECT_EQ(r.bottom - r.top, testing_support::screenPixels(row.height));
    }
    // In a button's caption a single ampersand marks the access key and is not drawn; the doubled
    // one shows as one, so the user reads "= &H Style".
    EXPECT_EQ(form->control(FrmMain::optStyle0).text(), "= &&H Style (Programming)");
    EXPECT_EQ(form->control(FrmMain::optStyle0 + 1).text(), "=\"#0000\" Style (HTML)");
    // Wingdings' arrow by its own code point, whatever the code page.
    const HWND toggle = form->control(FrmMain::Check1).hwnd();
    // The wide call is used because this character lies in the private use area, which an ANSI
    // caption could not carry unchanged.
    wchar_t caption[8] = {};
    GetWindowTextW(toggle, caption, 8);
    EXPECT_EQ(std::wstring(caption), L"\xF0DA");
    {
        // The block ends the borrowing early. The font scope is declared after the DC and so is
        // undone first, while the DC it was selected into is still held.
        util::WindowDC dc = util::WindowDC::ofClient(toggle);
        util::SelectObjectScope font(dc.get(), form->control(FrmMain::Check1).font());
        WORD glyph = 0;
        // The flag makes a character without a glyph come back as 0xFFFF; without it the font's
        // default glyph would be returned and a missing arrow would go unnoticed.
        GetGlyphIndicesW(dc.get(), caption, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS);
        EXPECT_NE(glyph, 0xFFFF) << "the font has a glyph there";
    }
    // Reads back the description the font was created from. The symbol character set matters as
    // much as the face name, because symbol fonts keep their glyphs in the range from U+F000 that
    // the caption uses.
    LOGFONTA lf{};
    GetObjectA(form->control(FrmMain::Check1).font(), sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, "Wingdings");
    EXPECT_EQ(lf.lfCharSet, SYMBOL_CHARSET);
}

TEST_F(MainWindow, TabWalksTheTabOrder) {
    start();
    form->control(FrmMain::Check1).setValue(true);
    // Tab moves on from whatever has the focus, so the walk needs a known start. It ends at Text1
    // again, which also proves that the order closes into a ring.
    form->control(FrmMain::Text1).setFocus();
    // The option group is one stop, at its selected button.
    const int order[] = {FrmMain::Picture1, FrmMain::Check1,  FrmMain::optStyle0 + 2,
                         FrmMain::Command1, FrmMain::Check2,  FrmMain::Command2_0,
                         FrmMain::Command3, FrmMain::cmdExit, FrmMain::Text1};
    for (int id : order) {
        pressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), form->control(id).hwnd()) << "expected " << id;
    }
}

// The compact strip shows the swatch, the text and the size toggle: Tab goes
// round those alone, and a screen reader reads the rest as off-screen; the
// expanded window has every control back.
TEST_F(MainWindow, CompactLeavesWhatItHidesOutOfTheTabOrderAndOffTheScreen) {
    // The store is empty, so the form starts compact with style 2 chosen; that is why optStyle0 +
    // 2 is the option group's stop further down.
    start();
    ASSERT_FALSE(form->control(FrmMain::Check1).value()) << "compact at the first start";
    const int shown[] = {FrmMain::Text1, FrmMain::Picture1, FrmMain::Check1};
    const int hidden[] = {FrmMain::optStyle0,     FrmMain::optStyle0 + 1, FrmMain::optStyle0 + 2,
                          FrmMain::optStyle0 + 3, FrmMain::optStyle0 + 4, FrmMain::optStyle0 + 5,
                          FrmMain::Command1,      FrmMain::Check2,        FrmMain::Command2_0,
                          FrmMain::Command3,      FrmMain::cmdExit};
    // The second compact pass is there because hiding controls that have been shown is a different
    // case from never having shown them.
    for (const bool expanded : {false, true, false}) {
        SCOPED_TRACE(expanded ? "expanded" : "compact");
        form->control(FrmMain::Check1).setValue(expanded);
        settle();
        form->control(FrmMain::Text1).setFocus();
        std::vector<int> order = {FrmMain::Picture1, FrmMain::Check1, FrmMain::Text1};
        // The three stops of the strip are replaced by the full ring of nine, again ending at
        // Text1, where the walk began.
        if (expanded)
            order = {FrmMain::Picture1,   FrmMain::Check1,   FrmMain::optStyle0 + 2, FrmMain::Command1, FrmMain::Check2,
                     FrmMain::Command2_0, FrmMain::Command3, FrmMain::cmdExit,       FrmMain::Text1};
        for (int id : order) {
            pressKey(VK_TAB);
            EXPECT_EQ(GetFocus(), form->control(id).hwnd()) << "expected " << id;
        }
        // These three must be reported as on the screen in both sizes.
        for (int id : shown)
            EXPECT_FALSE(testing_support::readAccessible(form->control(id).hwnd()).state & STATE_SYSTEM_OFFSCREEN)
                << id;
        // Both sides are booleans: the off-screen flag must be set exactly when the window is
        // compact, so a control that stays hidden after expanding fails as well.
        for (int id : hidden)
            EXPECT_EQ((testing_support::readAccessible(form->control(id).hwnd()).state & STATE_SYSTEM_OFFSCREEN) != 0,
                      !expanded)
                << id;
    }
}

TEST_F(MainWindow, StoredSizeAndStayOnTopApplyAtStart) {
    // Written before start(), which is when the form reads them.
    store.setString("Window", "1", "Options");
    store.setString("OnTop", "1", "Options");
    start();
    const RECT r = frame();
    // The expanded size: 4185 by 2610 twips, or 279 by 174 pixels at 96 DPI.
    EXPECT_EQ(r.right - r.left, testing_support::screenPixels(4185));
    EXPECT_EQ(r.bottom - r.top, testing_support::screenPixels(2610));
    EXPECT_TRUE(topmost());
    EXPECT_TRUE(form->control(FrmMain::Check1).value());
    EXPECT_TRUE(form->control(FrmMain::Check2).value());
    // Applying the stored size at start must leave the stored value as it was.
    EXPECT_EQ(store.getString("Window", "Options"), "1");
}

// A stored place with the whole caption bar on the screen is kept exactly;
// one with the caption partly off moves down and in until all of it shows;
// one on no monitor opens centred on the main monitor, whole.
TEST_F(MainWindow, AStoredPositionKeepsTheCaptionOnTheScreenAndOneOnNoMonitorOpensCentred) {
    // The rows are built from the real work area, so the test holds for any screen size and any
    // place of the taskbar.
    RECT area{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    const int w = testing_support::screenPixels(FrmMain::kCompactWidth);
    const int h = testing_support::screenPixels(FrmMain::kCompactHeight);
    const int wideW = testing_support::screenPixels(FrmMain::kExpandedWidth);
    const int wideH = testing_support::screenPixels(FrmMain::kExpandedHeight);
    enum class Goes { Kept, MovedTo, Centred };
    // toLeft and toTop count only for MovedTo; the other rows leave them 0. At 96 DPI the compact
    // window is 172 by 48 pixels, so the row that starts 40 pixels before the right edge and 24
    // above the top sticks out by 132 on the right, and must move to area.right - 172 and
    // area.top.
    const struct {
        const char* what;
        bool expanded;
        int left, top;  // pixels
        Goes goes;
        int toLeft = 0, toTop = 0;
    } rows[] = {
        {"whole on the screen", false, area.left + 7, area.top + 9, Goes::Kept},
        {"the caption at the top, the rest below the work area", false, area.left + 7, area.bottom - h / 2, Goes::Kept},
        {"partly off the right edge and above the top", false, area.right - 40, area.top - h / 2, Goes::MovedTo,
         area.right - w, area.top},
        {"off the right edge but for a sliver", false, area.right - 5, area.top + 50, Goes::MovedTo, area.right - w,
         area.top + 50},
        // Top -2250 and Left 1500 twips: the expanded window's caption above the screen.
        {"expanded, its caption above the top", true, testing_support::screenPixels(1500),
         testing_support::screenPixels(-2250), Goes::MovedTo, testing_support::screenPixels(1500), area.top},
        {"right of and above every monitor", false, 2000 + area.right, area.top - 100, Goes::Centred},
        {"far left of and above every monitor", false, -2000, -2000, Goes::Centred},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        store.setString("Window", row.expanded ? "1" : "0", "Options");
        // The store holds twips, 1440 to the inch, so pixels are multiplied by 1440 and divided by
        // the DPI: 9 pixels at 96 DPI are stored as 135. Rounding to the nearest twip, which is
        // finer than a pixel, lets the Kept rows demand the very same pixel back.
        store.setString("Top", std::to_string(std::lround(row.top * 1440.0 / testing_support::harnessDpi())),
                        "Options");
        store.setString("Left", std::to_string(std::lround(row.left * 1440.0 / testing_support::harnessDpi())),
                        "Options");
        start();
        const RECT r = frame();
        // Where the window goes depends on its own size, so the expanded row has to be measured
        // against the expanded one.
        const int ww = row.expanded ? wideW : w, wh = row.expanded ? wideH : h;
        EXPECT_EQ(r.right - r.left, ww);
        EXPECT_EQ(r.bottom - r.top, wh);
        switch (row.goes) {
        case Goes::Kept:
            EXPECT_EQ(r.left, row.left);
            EXPECT_EQ(r.top, row.top);
            break;
        case Goes::MovedTo:
            EXPECT_EQ(r.left, row.toLeft);
            EXPECT_EQ(r.top, row.toTop);
            break;
        case Goes::Centred:
            // Centring uses the size the window has in this row, with one pixel of play for an odd
            // difference.
            EXPECT_NEAR(r.left, area.left + (area.right - area.left - ww) / 2.0, 1);
            EXPECT_NEAR(r.top, area.top + (area.bottom - area.top - wh) / 2.0, 1);
            EXPECT_TRUE(r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom)
                << "fully visible";
            break;
        }
        // The client area begins where the top of the frame ends, so its origin in screen pixels
        // gives the lower edge of the caption. This is checked for Kept rows too, and lets the
        // rest of the window hang below the work area.
        POINT client{0, 0};
        ClientToScreen(form->hwnd(), &client);
        EXPECT_TRUE(r.left >= area.left && r.right <= area.right && r.top >= area.top && client.y <= area.bottom)
            << "the whole caption bar shows";
        // The form goes before its key is deleted, and the next row then starts from an empty
        // store instead of from this row's values.
        form.reset();
        testing_support::deleteTree(store.path());
    }
}

TEST_F(MainWindow, GarbageInTheStoreNeverLeavesTheWindowUnusable) {
    // One bad value at a time, with the rest absent, so the other settings are at their defaults.
    // The values fail in different ways: 99999999999 does not fit 32 bits, 1e400 is beyond a
    // double, 1e20 fits a double but no integer type here, and 3.9e1 is 39, a number that names no
    // button.
    const struct {
        const char* key;
        const char* value;
    } garbage[] = {{"Window", "99999999999"}, {"Top", "1e400"}, {"Style", "-1"},
                   {"OnTop", "-7"},           {"Left", "1e20"}, {"Style", "3.9e1"}};
    for (const auto& g : garbage) {
        SCOPED_TRACE(std::string(g.key) + "=" + g.value);
        store.setString(g.key, g.value, "Options");
        start();
        const RECT r = frame();
        // A Window value that cannot be used must give the compact size, and so must the rows in
        // which Window is not stored at all.
        EXPECT_EQ(r.right - r.left, testing_support::screenPixels(2580));
        // Together these two say that the window overlaps the screen from left to right, though
        // not necessarily as a whole.
        EXPECT_GT(r.right, 0);
        EXPECT_LT(r.left, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_GE(selectedStyle(), 0);
        EXPECT_FALSE(topmost());
        // Goes through a real key message, so it shows that the form still answers input and has
        // not merely been drawn.
        pressKey(VK_F2);
        EXPECT_TRUE(form->Timer1().enabled());
        form.reset();
        testing_support::deleteTree(store.path());
    }
    // 7 is a plain digit but names no button. The form falls back to 2 and writes that back, since
    // the text is made from the stored value and would otherwise disagree with the buttons.
    store.setString("Style", "7", "Options");
    start();
    EXPECT_EQ(selectedStyle(), 2);
    EXPECT_EQ(store.getString("Style", "Options"), "2") << "text and buttons must agree";
    EXPECT_EQ(text(), "FFFFFF");
}

TEST_F(MainWindow, StoredStyleSelectsItsButton) {
    store.setString("Style", "5", "Options");
    start();
    EXPECT_EQ(selectedStyle(), 5);
    // Notation 5 lists red, green and blue in decimal and begins with a space.
    EXPECT_EQ(text(), " 255, 255, 255");
}

TEST_F(MainWindow, AStoredStyleNotWrittenAsItsDigitIsMendedAtStart) {
    // Each stored text stands for a usable style once read as a number, 2.4 counting as 2, but is
    // not the bare digit. The start must pick that button and rewrite the store as the digit.
    // 16777215 is white, 0xFFFFFF, in decimal.
    const struct {
        const char* stored;
        int selected;
        const char* text;  // white in the selected notation
    } rows[] = {{"02", 2, "FFFFFF"},  {" 2", 2, "FFFFFF"},   {"2 ", 2, "FFFFFF"},
                {"2.4", 2, "FFFFFF"}, {"03", 3, "16777215"}, {"5.0", 5, " 255, 255, 255"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("Style=\"") + row.stored + "\"");
        store.setString("Style", row.stored, "Options");
        start();
        EXPECT_EQ(selectedStyle(), row.selected);
        // The rewrite matters because UpdateText compares the stored text itself: with "02" left
        // in place it would not format the colour as it does for "2".
        EXPECT_EQ(store.getString("Style", "Options"), std::to_string(row.selected));
        EXPECT_EQ(text(), row.text) << "text and buttons must agree";
        form.reset();
        testing_support::deleteTree(store.path());
    }
    // A first start, with nothing stored, still writes nothing.
    start();
    // Mending applies to a value that exists; creating one here would turn a default into a stored
    // choice.
    EXPECT_FALSE(store.hasValue("Style", "Options"));
}

TEST_F(MainWindow, ArrowsGoRoundAllSixNotationsRgbIncluded) {
    // Starting at 4 makes the first arrow reach 5 and the second wrap round to 0.
    store.setString("Style", "4", "Options");
    start();
    form->control(FrmMain::Check1).setValue(true);
    // As a COLORREF 255 is pure red. It reads 0000FF in hex, " 377" in octal (3 * 64 + 7 * 8 + 7)
    // and " 255, 0, 0" by components, so the notations used in the steps cannot be mistaken for
    // one another.
    setColour(255);
    // Each arrow starts from the option that has the focus, whichever that is.
    const struct {
        int key, to;
        const char* text;
    } steps[] = {{VK_DOWN, 5, " 255, 0, 0"},
                 {VK_DOWN, 0, "= &H0000FF"},
                 {VK_UP, 5, " 255, 0, 0"},
                 {VK_UP, 4, " 377"},
                 {VK_RIGHT, 5, " 255, 0, 0"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.to);
        // Choosing an option sends the focus to the text box, so before the next arrow the focus
        // has to be put back on the option now selected.
        const int from = selectedStyle();
        form->control(FrmMain::optStyle0 + from).setFocus();
        pressKey(step.key);
        EXPECT_EQ(selectedStyle(), step.to);
        EXPECT_EQ(store.getString("Style", "Options"), std::to_string(step.to));
        EXPECT_EQ(text(), step.text);
    }
    // From the buttons, arrows go nowhere.
    form->control(FrmMain::Command1).setFocus();
    pressKey(VK_DOWN);
    EXPECT_EQ(GetFocus(), form->control(FrmMain::Command1).hwnd());
    EXPECT_EQ(selectedStyle(), 5);
}

TEST_F(MainWindow, F2FromEveryKindOfControlTogglesSamplingOncePerRelease) {
    start();
    form->control(FrmMain::Check1).setValue(true);
    const int ids[] = {FrmMain::Text1,         FrmMain::Picture1, FrmMain::Check1,
                       FrmMain::optStyle0 + 2, FrmMain::Command1, FrmMain::Check2,
                       FrmMain::Command2_0,    FrmMain::Command3, FrmMain::cmdExit};
    // The first F2 turns sampling on and the second turns it off, so every control starts with the
    // timer stopped. A key handled twice, by the control and again by the form, would leave the
    // timer off after the first press and fail.
    for (int id : ids) {
        SCOPED_TRACE(id);
        HWND w = form->control(id).hwnd();
        SetFocus(w);
        pressKey(VK_F2, w);
        EXPECT_TRUE(form->Timer1().enabled());
        pressKey(VK_F2, w);
        EXPECT_FALSE(form->Timer1().enabled());
        // Another function key and a letter show that the toggle answers to F2 and not to any key
        // release.
        pressKey(VK_F3, w);
        pressKey('A', w);
        EXPECT_FALSE(form->Timer1().enabled());
    }
    // A press alone is not a release.
    PostMessageA(form->control(FrmMain::Text1).hwnd(), WM_KEYDOWN, VK_F2, 1);
    settle();
    EXPECT_FALSE(form->Timer1().enabled());
    // A key the form does not use comes back unchanged. F2 comes back as 0, meaning it has been
    // used up, and toggles the timer on the way.
    EXPECT_EQ(form->fkey(65), 65);
    EXPECT_EQ(form->fkey(VK_F2), 0);
    EXPECT_TRUE(form->Timer1().enabled());
}

namespace {
// A window of the test's own, painted one known colour, to sample from.
class Patch {
public:
    // DefWindowProc fills the window with the class's background brush, so no painting code is
    // needed. The class name is fixed and the colour belongs to the class, so have one Patch at a
    // time: a second would fail to register and be filled with the first one's colour.
    Patch(COLORREF colour, int x, int y) : brush_(CreateSolidBrush(colour)) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = brush_.get();
        wc.lpszClassName = "PickerTestPatch";
        RegisterClassA(&wc);
        // Topmost keeps other windows from covering the patch, and not activating it leaves the
        // focus in the form under test. The patch is 120 pixels square: placed at 700, 500 its
        // middle is 760, 560, where the tests put the pointer.
        wnd_ = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "PickerTestPatch", "", WS_POPUP, x,
                               y, 120, 120, nullptr, nullptr, wc.hInstance, nullptr);
        ShowWindow(wnd_, SW_SHOWNOACTIVATE);
        UpdateWindow(wnd_);
        // Shown once the screen itself has the colour at the patch's middle.
        testing_support::pumpUntil(
            [&] {
                // Reads the desktop's DC and not the patch's own, because sampling takes the pixel
                // from the screen and the patch has to have arrived there first.
                const util::WindowDC dc = util::WindowDC::ofWindow(GetDesktopWindow());
                return GetPixel(dc.get(), x + 60, y + 60) == colour;
            },
            3000);
    }
    ~Patch() {
        // The window goes before its class, since a class cannot be unregistered while a window of
        // it exists.
        DestroyWindow(wnd_);
        UnregisterClassA("PickerTestPatch", GetModuleHandleA(nullptr));
    }

private:
    util::UniqueBrush brush_;
    HWND wnd_;
};
}  // namespace

namespace {
// Counts what reaches some windows by subclassing them for its lifetime.
class MessageCounter {
public:
    // The counter is made known before the first window is subclassed: proc uses current() without
    // a check, and a message may arrive as soon as the procedure is swapped. As there is one
    // current counter, only one object may exist at a time.
    explicit MessageCounter(std::initializer_list<HWND> windows) {
        current() = this;
        for (HWND w : windows)
            procs_.emplace_back(
                w, reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&proc))));
    }
    // Copying is ruled out because current() holds this object's address and the destructor puts
    // the old procedures back; a copy would restore them while the original still counts.
    MessageCounter(const MessageCounter&) = delete;
    MessageCounter& operator=(const MessageCounter&) = delete;
    ~MessageCounter() {
        // The procedures are restored before current() is cleared; in the other order a message in
        // between would reach proc with a null counter. The windows must still exist here, which
        // holds in the tests because the counter is a local and the form belongs to the fixture.
        for (const auto& [w, old] : procs_) SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        current() = nullptr;
    }

    // Counts only messages with this wParam, such as one particular timer's WM_TIMER; leaving the
    // argument out counts the message whatever its wParam.
    int count(HWND w, UINT msg, WPARAM wp) const { return count(w, msg, &wp); }
    int count(HWND w, UINT msg, const WPARAM* wp = nullptr) const {
        int n = 0;
        for (const Seen& s : seen_)
            if (s.wnd == w && s.msg == msg && (!wp || s.wp == *wp)) ++n;
        return n;
    }

private:
    struct Seen {
        HWND wnd;
        UINT msg;
        WPARAM wp;
    };
    // A window procedure gets no pointer of its own, so the counter is reached through this one
    // static, null until an object is made.
    static MessageCounter*& current() {
        static MessageCounter* counter = nullptr;
        return counter;
    }
    // Records the message and then hands it to the window's former procedure, so the window
    // behaves as if it were not watched.
    static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
        MessageCounter* self = current();
        // Recorded before it is forwarded, so messages sent while this one is being handled come
        // after it in the list.
        self->seen_.push_back({w, msg, wp});
        // CallWindowProc is required here, because the value SetWindowLongPtr gave back may be a
        // handle to a procedure and not an address that can be called.
        for (const auto& [wnd, old] : self->procs_)
            if (wnd == w) return CallWindowProcA(old, w, msg, wp, lp);
        return DefWindowProcA(w, msg, wp, lp);
    }
    std::vector<std::pair<HWND, WNDPROC>> procs_;
    std::vector<Seen> seen_;
};
}  // namespace

TEST_F(MainWindow, SamplingFollowsThePixelUnderThePointer) {
    start();
    const COLORREF c = RGB(0x99, 0x66, 0x33);  // stored as 0x00336699
    Patch patch(c, 700, 500);
    // The middle of the patch, well inside its edges.
    testing_support::moveCursor(760, 560);
    pressKey(VK_F2, form->control(FrmMain::Text1).hwnd());
    ASSERT_TRUE(form->Timer1().enabled());
    // Ticks arrive as messages, so the test pumps while it waits; a plain sleep would let none
    // through.
    EXPECT_TRUE(testing_support::pumpUntil([&] { return form->currentColor() == 0x336699; }, 3000))
        << std::hex << form->currentColor();
    EXPECT_EQ(text(), "336699");
    EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{6}));
    EXPECT_EQ(GetFocus(), form->control(FrmMain::Text1).hwnd()) << "every tick gives the text box the focus";

    // Switched off, the swatch stays whatever the pointer goes over.
    pressKey(VK_F2, form->control(FrmMain::Text1).hwnd());
    // The pointer goes from the patch to the bare desktop, which has a different colour, so a tick
    // that still came would change the swatch.
    testing_support::moveCursor(5, 5);
    pumpFor(300);  // ticks that, switched off, must not come
    EXPECT_EQ(form->currentColor(), 0x336699);
}

TEST_F(MainWindow, TheTextFollowsTheStoredStyleOnEveryUpdate) {
    start();
    form->control(FrmMain::Check1).setValue(true);
    // 0x336699 is 3368601 in decimal (51 * 65536 + 102 * 256 + 153), and its low byte comes first
    // in the component notation as red 153. Texts that are not one of the six digits give plain
    // hex without padding: "02" with 256 gives "100", and "6" with 0 gives "0".
    const struct {
        const char* style;
        COLORREF colour;
        const char* expected;
    } rows[] = {{"0", 255, "= &H0000FF"},  {"1", 0x336699, "=\"#336699\""},
                {"2", 0xFF0000, "FF0000"}, {"3", 0x336699, "3368601"},
                {"4", 255, " 377"},        {"5", 0x336699, " 153, 102, 51"},
                {"02", 256, "100"},        {"6", 0, "0"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style);
        // Goes straight to the store, past the buttons, as another copy of the program would do
        // it.
        store.setString("Style", row.style, "Options");
        setColour(row.colour);
        form->UpdateText();
        EXPECT_EQ(text(), row.expected);
        const auto sel = selection();
        // The selection covers whatever was just written, so its end must follow the length of
        // each text.
        EXPECT_EQ(sel.first, 0u);
        EXPECT_EQ(sel.second, std::string(row.expected).size());
    }
    // The text never consults the buttons; they follow the last stored text
    // that names one of them.
    EXPECT_EQ(selectedStyle(), 5);
}

TEST_F(MainWindow, ChoosingAStyleSavesItAndKeepsTheFocusInTheText) {
    start();
    form->control(FrmMain::Check1).setValue(true);
    setColour(255);
    // A real click would leave the focus on the option button; the form has to move it to the text
    // box, which is checked below.
    click(form->control(FrmMain::optStyle0 + 3).hwnd());
    EXPECT_EQ(store.getString("Style", "Options"), "3");
    EXPECT_EQ(text(), "255");
    EXPECT_EQ(GetFocus(), form->control(FrmMain::Text1).hwnd());
    click(form->control(FrmMain::optStyle0).hwnd());
    EXPECT_EQ(text(), "= &H0000FF");
}

TEST_F(MainWindow, ChooseHandsTheDialogItsRecordAndTakesTheResultAndKeepsItsCustomColours) {
    start();
    form->control(FrmMain::Check1).setValue(true);
    // Both are set before the click, because the hook answers during it.
    rec.dialogAnswer = TRUE;
    rec.dialogColour = 0x336699;
    click(form->control(FrmMain::Command1).hwnd());
    ASSERT_EQ(rec.dialogs.size(), 1u);
    // Good only until the dialog is opened again: a further push_back may move the vector's
    // elements, so this reference is not used after the second click.
    const CHOOSECOLORA& cc = rec.dialogs[0];
    EXPECT_EQ(cc.lStructSize, sizeof(CHOOSECOLORA));
    EXPECT_EQ(cc.hwndOwner, form->hwnd());
    EXPECT_EQ(cc.hInstance, nullptr);
    // The dialog is given black as its starting colour. That same 0 is what remains in the record
    // when the dialog is cancelled, and it explains the black result below.
    EXPECT_EQ(cc.rgbResult, 0u);
    EXPECT_EQ(cc.Flags, 0u);
    EXPECT_EQ(cc.lCustData, 0);
    EXPECT_EQ(cc.lpfnHook, nullptr);
    EXPECT_EQ(cc.lpTemplateName, nullptr);
    // With nothing stored, the custom colours offered are sixteen times black.
    EXPECT_EQ(rec.customColours[0], std::vector<COLORREF>(16, 0));
    EXPECT_EQ(form->currentColor(), 0x336699);
    EXPECT_EQ(text(), "336699");

    // Cancelled: black; the custom colours made last time are offered again,
    // and kept per user.
    rec.dialogAnswer = FALSE;
    click(form->control(FrmMain::Command1).hwnd());
    ASSERT_EQ(rec.dialogs.size(), 2u);
    // Entry 3 is what the hook wrote during the first dialog; finding it in the second shows that
    // the form kept the array between the two.
    std::vector<COLORREF> kept(16, 0);
    kept[3] = 0x123456;
    EXPECT_EQ(rec.customColours[1], kept);
    EXPECT_EQ(form->currentColor(), 0);
    EXPECT_EQ(text(), "000000");
    EXPECT_EQ(store.getString("CustomColors", "Options"),
              "#000000,#000000,#000000,#563412,#000000,#000000,#000000,#000000,"
              "#000000,#000000,#000000,#000000,#000000,#000000,#000000,#000000");
    // Stored by another copy, with an entry that does not parse: the rest in order.
    store.setString("CustomColors", "#FF0000,red,#00FF00", "Options");
    // The store is read again when the dialog opens, so a list another copy has written replaces
    // the one offered before.
    click(form->control(FrmMain::Command1).hwnd());
    ASSERT_EQ(rec.dialogs.size(), 3u);
    // The entry that does not parse takes up no place: green was third in the text and becomes the
    // second colour. The places left over are black, and the earlier 0x123456 is gone.
    std::vector<COLORREF> stored(16, 0);
    stored[0] = RGB(255, 0, 0);
    stored[1] = RGB(0, 255, 0);
    EXPECT_EQ(rec.customColours[2], stored);
}

TEST_F(MainWindow, ChooseWhileSamplingLastsUntilTheNextTick) {
    start();
    form->control(FrmMain::Check1).setValue(true);
    Patch patch(RGB(0x10, 0x20, 0x30), 700, 500);
    testing_support::moveCursor(760, 560);
    rec.dialogAnswer = TRUE;
    rec.dialogColour = 0x0000FF;
    pressKey(VK_F2, form->control(FrmMain::Text1).hwnd());
    // Called directly and not through a click, which would pump messages: a tick could then
    // replace the dialog's colour before the next line looks at it.
    form->Command1_Click();
    EXPECT_EQ(form->currentColor(), 0x0000FF);
    // The patch's red is 0x10, green 0x20 and blue 0x30, which makes 0x302010 as a COLORREF. The
    // next tick that samples it overrides the chosen colour.
    EXPECT_TRUE(testing_support::pumpUntil([&] { return form->currentColor() == 0x302010; }, 3000))
        << std::hex << form->currentColor();
}

TEST_F(MainWindow, SizeToggleSavesAndAppliesBothSizes) {
    start();
    const RECT before = frame();
    click(form->control(FrmMain::Check1).hwnd());
    RECT r = frame();
    EXPECT_EQ(r.right - r.left, testing_support::screenPixels(4185));
    EXPECT_EQ(r.bottom - r.top, testing_support::screenPixels(2610));
    // Changing the size keeps the upper left corner where it was, so the window grows and shrinks
    // to the right and downwards.
    EXPECT_EQ(r.left, before.left);
    EXPECT_EQ(r.top, before.top);
    EXPECT_EQ(store.getString("Window", "Options"), "1");
    click(form->control(FrmMain::Check1).hwnd());
    r = frame();
    EXPECT_EQ(r.right - r.left, testing_support::screenPixels(2580));
    EXPECT_EQ(r.bottom - r.top, testing_support::screenPixels(720));
    EXPECT_EQ(store.getString("Window", "Options"), "0");
}

TEST_F(MainWindow, StayOnTopFollowsTheStoredChoice) {
    start();
    form->control(FrmMain::Check1).setValue(true);
    // Check2 is reached by a click, which needs the expanded window set up above.
    click(form->control(FrmMain::Check2).hwnd());
    EXPECT_TRUE(topmost());
    EXPECT_EQ(store.getString("OnTop", "Options"), "1");
    click(form->control(FrmMain::Check2).hwnd());
    EXPECT_FALSE(topmost());
    EXPECT_EQ(store.getString("OnTop", "Options"), "0");
}

TEST_F(MainWindow, ExitEndsAtOnceAndSavesNothing) {
    start();
    form->control(FrmMain::Check1).setValue(true);
    click(form->control(FrmMain::cmdExit).hwnd());
    // One call with code 0. The hook returned, so the store can be examined here: leaving by this
    // button must not save the position, unlike closing the window.
    EXPECT_EQ(rec.exits, std::vector<UINT>{0});
    EXPECT_FALSE(store.hasValue("Top", "Options"));
    EXPECT_FALSE(store.hasValue("Left", "Options"));
}

TEST_F(MainWindow, ClosingSavesTopThenLeftInTwips) {
    start();
    // SWP_NOSIZE makes the two zeros for the size irrelevant; only the position changes.
    SetWindowPos(form->hwnd(), nullptr, 100, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // The same command the close box and Alt+F4 produce, posted so that it is handled by the
    // message loop in settle().
    PostMessageA(form->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    settle();
    EXPECT_FALSE(form->created());
    // At 96 DPI the top of 200 pixels is stored as 3000 twips and the left of 100 as 1500.
    EXPECT_EQ(store.getString("Top", "Options"),
              std::to_string(std::lround(200 * 1440.0 / testing_support::harnessDpi())));
    EXPECT_EQ(store.getString("Left", "Options"),
              std::to_string(std::lround(100 * 1440.0 / testing_support::harnessDpi())));
    // Closing the window does not go through the hook that ends the process; that is the exit
    // button's way.
    EXPECT_TRUE(rec.exits.empty());
}

// A store the user may read but not write: the stored place is used, and
// closing still closes, leaving the store as it was.
TEST_F(MainWindow, ClosingWithAStoreThatCannotBeWrittenStillCloses) {
    // At 96 DPI these are 1800 and 1350 twips, whole numbers that lead back to exactly 120 and 90
    // pixels.
    const int top = 120 * 1440 / testing_support::harnessDpi(), left = 90 * 1440 / testing_support::harnessDpi();
    store.setString("Top", std::to_string(top), "Options");
    store.setString("Left", std::to_string(left), "Options");
    // Made after the two values are written, since from here on the key is meant to refuse
    // writing.
    const testing_support::ReadOnlyKey readOnly(store.path() + "\\Options");
    if (!readOnly.enforced()) GTEST_SKIP() << "this Wine does not check a key's access rights";
    start();
    EXPECT_EQ(frame().top, 120);
    EXPECT_EQ(frame().left, 90);
    SetWindowPos(form->hwnd(), nullptr, 100, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PostMessageA(form->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    settle();
    EXPECT_FALSE(form->created());
    // The window was moved to 100, 200 before closing, so finding the old values shows that
    // nothing of the attempted save got through.
    EXPECT_EQ(store.getString("Top", "Options"), std::to_string(top));
    EXPECT_EQ(store.getString("Left", "Options"), std::to_string(left));
    EXPECT_TRUE(rec.exits.empty());
}

// Arriving on a monitor of another DPI, the window is laid out again there
// from its tables, in the size the user chose, and shows what it showed; the
// way back ends exactly where it began.
TEST_F(MainWindow, FollowsTheDpiOfItsMonitor) {
    using testing_support::kHighDpi;
    start();
    for (const bool expanded : {false, true}) {
        SCOPED_TRACE(expanded ? "expanded" : "compact");
        // What the window shows is set at the starting DPI and not touched again in the inner
        // loop, so the checks there prove that each change of DPI carries it over.
        form->control(FrmMain::Check1).setValue(expanded);
        form->control(FrmMain::optStyle0 + 5).setValue(true);
        setColour(0x336699);
        form->UpdateText();
        settle();
        const auto before = testing_support::layoutOf(form->hwnd());
        const int base = testing_support::harnessDpi();
        // Up first, then to a DPI that differs from the starting one (120 if that is 96, otherwise
        // 96), and home. The middle step shows that the layout comes from the tables: scaling the
        // previous pixels would add up rounding errors.
        for (const int dpi : {kHighDpi, base == 96 ? 120 : 96, base}) {
            testing_support::sendDpiChanged(*form, dpi);
            settle();
            testing_support::expectLaidOutAt(*form, kRows, dpi, testing_support::ClientSize::OwnSize);
            const RECT r = frame();
            EXPECT_EQ(r.right - r.left,
                      testing_support::pixelsAt(expanded ? FrmMain::kExpandedWidth : FrmMain::kCompactWidth, dpi));
            EXPECT_EQ(r.bottom - r.top,
                      testing_support::pixelsAt(expanded ? FrmMain::kExpandedHeight : FrmMain::kCompactHeight, dpi));
            EXPECT_EQ(form->control(FrmMain::Check1).value(), expanded);
            EXPECT_EQ(selectedStyle(), 5);
            EXPECT_EQ(form->currentColor(), 0x336699);
            EXPECT_EQ(text(), " 153, 102, 51");
            // " 153, 102, 51" is thirteen characters with its leading space, all of them selected.
            EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{13}));
            EXPECT_EQ(GetFocus(), form->control(FrmMain::Text1).hwnd());
        }
        EXPECT_EQ(testing_support::layoutOf(form->hwnd()), before) << "the round trip drifted";
    }
}

// A DPI that no monitor has (a stray or hostile message) is ignored: no
// layout at it, no pictures for it, no size for it; the DPIs at the ends of
// the range are taken.
TEST_F(MainWindow, AnImpossibleDpiIsIgnoredAndTheEndsOfTheRangeAreTaken) {
    start();
    settle();
    const int base = form->dpi();
    const auto before = testing_support::layoutOf(form->hwnd());
    // Asks the window afresh at each call, so a picture replaced by a rejected message would show
    // as a different handle.
    const auto bigIcon = [&] { return SendMessageA(form->hwnd(), WM_GETICON, ICON_BIG, 0); };
    const LRESULT icon = bigIcon();
    // The two values just outside the limits catch a comparison that is off by one; 0 and 1 would
    // give an empty or near-empty layout, and the last two are huge values that still fit the 16
    // bits the message has for each axis.
    for (const int dpi : {0, 1, ui::kMinDpi - 1, ui::kMaxDpi + 1, 0x7fff, 0xffff}) {
        SCOPED_TRACE(dpi);
        RECT suggested = frame();
        // The low and the high word carry the horizontal and the vertical DPI, and lParam a
        // suggested rectangle. That rectangle is the current frame, so a size change could only
        // come from the DPI.
        SendMessageA(form->hwnd(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        settle();
        EXPECT_EQ(form->dpi(), base);
        EXPECT_EQ(testing_support::layoutOf(form->hwnd()), before);
        EXPECT_EQ(bigIcon(), icon);
        // Recognisable values, so that it shows if the handler writes a size although it answers
        // FALSE.
        SIZE size{0xdead, 0xbeef};
        EXPECT_EQ(SendMessageA(form->hwnd(), 0x02E4 /* WM_GETDPISCALEDSIZE */, MAKEWPARAM(dpi, dpi),
                               reinterpret_cast<LPARAM>(&size)),
                  FALSE);
        EXPECT_EQ(size.cx, 0xdead);
        EXPECT_EQ(size.cy, 0xbeef);
    }
    // Both limits themselves are accepted. Ending with the starting DPI allows the comparison with
    // the first layout after the loop.
    for (const int dpi : {ui::kMinDpi, ui::kMaxDpi, base}) {
        SCOPED_TRACE(dpi);
        SIZE size{0, 0};
        EXPECT_EQ(SendMessageA(form->hwnd(), 0x02E4, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&size)), TRUE);
        EXPECT_EQ(size.cx, testing_support::pixelsAt(FrmMain::kCompactWidth, dpi));
        testing_support::sendDpiChanged(*form, dpi);
        settle();
        // The frame itself is held to the system's smallest and largest
        // window; the controls are laid out at the DPI all the same.
        EXPECT_EQ(form->dpi(), dpi);
        // Only the number of entries is compared here, because their sizes differ at another DPI.
        EXPECT_EQ(testing_support::layoutOf(form->hwnd()).size(), before.size());
        const RECT text = [&] {
            RECT r{};
            GetWindowRect(form->control(FrmMain::Text1).hwnd(), &r);
            return r;
        }();
        // Checks a control instead of the frame: 1125 twips is the text box's width in the table.
        EXPECT_EQ(text.right - text.left, testing_support::pixelsAt(1125, dpi));
    }
    EXPECT_EQ(testing_support::layoutOf(form->hwnd()), before) << "the round trip drifted";
}

// The pictures made for one DPI are freed when the window moves on to
// another, like its fonts: however many DPIs it has seen, only those of the
// DPI it is at are kept.
TEST_F(MainWindow, OnlyThePicturesOfTheCurrentDpiAreKept) {
    start();
    const int base = form->dpi();
    std::vector<HICON> seen;
    // Twenty DPIs from 100 to 290, two pictures at each: forty handles are collected, some of
    // which may be equal.
    for (int dpi = 100; dpi < 300; dpi += 10) {
        testing_support::sendDpiChanged(*form, dpi);
        for (const WPARAM which : {WPARAM{ICON_BIG}, WPARAM{ICON_SMALL}})
            seen.push_back(reinterpret_cast<HICON>(SendMessageA(form->hwnd(), WM_GETICON, which, 0)));
    }
    testing_support::sendDpiChanged(*form, base);
    settle();
    const HICON big = reinterpret_cast<HICON>(SendMessageA(form->hwnd(), WM_GETICON, ICON_BIG, 0));
    ICONINFO info{};
    // GetIconInfo succeeds only for a handle that still exists, which makes it the test for being
    // alive. It also creates two bitmaps that the caller owns, so they are deleted at once here
    // and in the loop.
    ASSERT_TRUE(GetIconInfo(big, &info)) << "the picture in use is alive";
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    const HICON small = reinterpret_cast<HICON>(SendMessageA(form->hwnd(), WM_GETICON, ICON_SMALL, 0));
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        if (seen[i] == big || seen[i] == small) continue;  // a size this DPI shares
        ICONINFO old{};
        const bool alive = GetIconInfo(seen[i], &old);
        // The bitmaps exist only if the call succeeded; for a freed picture there is nothing to
        // delete.
        if (alive) {
            DeleteObject(old.hbmColor);
            DeleteObject(old.hbmMask);
        }
        EXPECT_FALSE(alive) << "a picture of a past DPI is still kept";
    }
}

// A size the user drags is the window's size from then on, at any DPI; a
// drag that only moves the window leaves the size of the toggle.
TEST_F(MainWindow, ADraggedSizeIsKeptAtAnotherDpi) {
    const int base = testing_support::harnessDpi(), high = testing_support::kHighDpi;
    const struct {
        const char* drag;
        bool resize;
    } cases[] = {{"frame", true}, {"caption", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drag);
        start();
        const RECT was = frame();
        // These two messages enclose a drag of the frame or caption by the user. They let the form
        // tell a size the user chose from one set by the program, so SetWindowPos between them
        // stands for the mouse.
        SendMessageA(form->hwnd(), WM_ENTERSIZEMOVE, 0, 0);
        if (c.resize)
            SetWindowPos(form->hwnd(), nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
        else
            SetWindowPos(form->hwnd(), nullptr, was.left + 40, was.top + 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        SendMessageA(form->hwnd(), WM_EXITSIZEMOVE, 0, 0);
        testing_support::sendDpiChanged(*form, high);
        const RECT r = frame();
        // A dragged size is scaled from its pixels by the ratio of the DPIs, so going from 96 to
        // 192 would make 300 into 600. A window that was only moved takes the compact size in
        // twips again.
        EXPECT_EQ(r.right - r.left,
                  c.resize ? 300 * high / base : testing_support::pixelsAt(FrmMain::kCompactWidth, high));
        EXPECT_EQ(r.bottom - r.top,
                  c.resize ? 200 * high / base : testing_support::pixelsAt(FrmMain::kCompactHeight, high));
        testing_support::sendDpiChanged(*form, base);
        // Back at the first DPI the size must be exactly the dragged one, or the one from before
        // the move, with no pixel lost in the round trip.
        EXPECT_EQ(frame().right - frame().left, c.resize ? 300 : was.right - was.left);
        EXPECT_EQ(frame().bottom - frame().top, c.resize ? 200 : was.bottom - was.top);
        form.reset();
    }
}

// A window minimised or maximised when its DPI changes takes its size for
// the new DPI when it is restored.
TEST_F(MainWindow, ARestoredWindowHasItsSizeForTheDpiItChangedToWhileMinimisedOrMaximised) {
    const int high = testing_support::kHighDpi;
    // In both states the frame's current rectangle is not its normal size, so the new size has to
    // be kept for the restore instead of being applied to the window as it stands.
    for (const int show : {SW_SHOWMINNOACTIVE, SW_MAXIMIZE}) {
        SCOPED_TRACE(show);
        start();
        ShowWindow(form->hwnd(), show);
        settle();
        // Sent while the window is still minimised or maximised; the restore comes afterwards and
        // must not bring back the size of the old DPI.
        testing_support::sendDpiChanged(*form, high);
        ShowWindow(form->hwnd(), SW_RESTORE);
        settle();
        const RECT r = frame();
        EXPECT_EQ(r.right - r.left, testing_support::pixelsAt(FrmMain::kCompactWidth, high));
        EXPECT_EQ(r.bottom - r.top, testing_support::pixelsAt(FrmMain::kCompactHeight, high));
        testing_support::expectLaidOutAt(*form, kRows, high, testing_support::ClientSize::OwnSize);
        form.reset();
    }
}

// The etched rule is drawn at the window's DPI, not the system's.
TEST_F(MainWindow, TheRuleIsDrawnAtTheNewDpi) {
    start();
    form->control(FrmMain::Check1).setValue(true);
    testing_support::sendDpiChanged(*form, testing_support::kHighDpi);
    // Painting is forced at once, children included, so that the pixels read below belong to the
    // new DPI.
    RedrawWindow(form->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    settle();
    util::WindowDC dc = util::WindowDC::ofClient(form->hwnd());
    // form->pixels converts at the window's own DPI. The rule is a shadow line at 450 twips with a
    // highlight line at 465 beneath it, one pixel apart at 96 DPI; 600 lies below both and must be
    // plain background.
    const int x = form->pixels(1000);
    EXPECT_EQ(GetPixel(dc.get(), x, form->pixels(450)), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GetPixel(dc.get(), x, form->pixels(465)), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(GetPixel(dc.get(), x, form->pixels(600)), GetSysColor(COLOR_BTNFACE));
}

// Places are stored in twips of the system's DPI, the same on every monitor:
// a window closed while at another DPI comes back on the very same pixel, so
// on the same monitor.
TEST_F(MainWindow, APlaceStoredAtAnotherDpiComesBackOnTheSamePixel) {
    start();
    testing_support::sendDpiChanged(*form, testing_support::kHighDpi);
    SetWindowPos(form->hwnd(), nullptr, 130, 170, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PostMessageA(form->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    settle();
    ASSERT_FALSE(form->created());
    // The expected value uses the starting DPI although the window was closed at the high one: at
    // 96 DPI, 130 pixels give 1950 twips. Converting with the window's DPI would store a smaller
    // number and bring it back too far left.
    EXPECT_EQ(store.getString("Left", "Options"),
              std::to_string(std::lround(130 * 1440.0 / testing_support::harnessDpi())));
    start();
    EXPECT_EQ(frame().left, 130);
    EXPECT_EQ(frame().top, 170);
}

TEST_F(MainWindow, TwoCopiesShareTheStore) {
    start();
    FrmMain other(kApp);
    // Loads the second form's settings from the same key without showing it.
    other.Form_Load();
    setColour(255);
    // Only the notation is shared through the store; each form has a swatch of its own, so the
    // colour is set in both.
    other.control(FrmMain::Picture1).setBackColor(255);
    // Choosing the button stores the style. The other form is told nothing and finds it the next
    // time it makes its text.
    form->control(FrmMain::optStyle0 + 3).setValue(true);
    other.UpdateText();
    EXPECT_EQ(other.control(FrmMain::Text1).text(), "255");
    EXPECT_TRUE(other.control(FrmMain::optStyle0 + 3).value()) << "its buttons follow the stored notation";
}

// The programs' shared manifest asks for per-monitor awareness (version 2 where
// there is one), so that no monitor's scale stretches the windows and the
// pointer and the screen agree in physical pixels everywhere. Systems without
// the calls predate per-monitor awareness and have nothing to check.
namespace {
// A user32 call that older systems lack, or null. (Through void(*)(), the
// one function type any other may be cast from.)
template <class F>
F user32Call(const char* name) {
    // user32 is already loaded in a program with windows, so its handle is merely looked up.
    // GetProcAddress gives null for a name it does not know, and the casts keep that null for the
    // caller to test.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}
}  // namespace

TEST(DpiAwareness, TheProgramIsPerMonitorAware) {
    using Context = HANDLE;
    const auto threadContext = user32Call<Context(WINAPI*)()>("GetThreadDpiAwarenessContext");
    const auto awarenessOf = user32Call<int(WINAPI*)(Context)>("GetAwarenessFromDpiAwarenessContext");
    const auto sameContext = user32Call<BOOL(WINAPI*)(Context, Context)>("AreDpiAwarenessContextsEqual");
    // The check needs all three calls, so a system that lacks one of them skips the test instead
    // of failing it.
    if (!threadContext || !awarenessOf || !sameContext) GTEST_SKIP() << "no per-monitor DPI awareness here";
    const Context context = threadContext();
    EXPECT_EQ(awarenessOf(context), 2) << "DPI_AWARENESS_PER_MONITOR_AWARE";
    // Version 2 where the system knows it (Wine 8 does not, and takes the
    // manifest's second choice).
    const auto v2 = reinterpret_cast<Context>(-4);  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    // -1 is the answer for a context the system does not recognise; asking about version 2 itself
    // shows whether it can be expected here.
    if (awarenessOf(v2) != -1) {
        EXPECT_TRUE(sameContext(context, v2));
    }
}

TEST_F(MainWindow, TicksThatFindTheColourUnchangedTouchNothing) {
    start();
    const HWND box = form->control(FrmMain::Text1).hwnd();
    const HWND swatch = form->control(FrmMain::Picture1).hwnd();
    Patch patch(RGB(0x99, 0x66, 0x33), 700, 500);
    testing_support::moveCursor(760, 560);
    pressKey(VK_F2, box);
    ASSERT_TRUE(testing_support::pumpUntil([&] { return form->currentColor() == 0x336699; }, 3000));
    settle();  // the change itself is painted

    // Set up only after the colour has changed and been painted, so the messages of that first
    // change are not counted.
    MessageCounter counter{form->hwnd(), box, swatch};
    // A few ticks over an unchanging colour, counted, and what the last one set off.
    const WPARAM sampling = FrmMain::kSamplingTimer;
    // Waits for three ticks of the sampling timer, told apart by its id. Without them the zero
    // counts below would also hold for a timer that had stopped.
    ASSERT_TRUE(testing_support::pumpUntil([&] { return counter.count(form->hwnd(), WM_TIMER, sampling) >= 3; }, 5000))
        << "the ticks must have run";
    // Painting caused by the last tick may still be waiting; it has to be delivered before the
    // counting is judged.
    settle();
    const struct {
        const char* name;
        HWND wnd;
    } windows[] = {{"form", form->hwnd()}, {"text box", box}, {"swatch", swatch}};
    // The messages that would betray needless work: a text set again, a selection renewed, the
    // focus moved, or anything redrawn. Reading the selection sends EM_GETSEL, which is not among
    // them.
    const struct {
        const char* name;
        UINT msg;
    } quiet[] = {{"WM_SETTEXT", WM_SETTEXT},       {"WM_PAINT", WM_PAINT},   {"WM_NCPAINT", WM_NCPAINT},
                 {"WM_ERASEBKGND", WM_ERASEBKGND}, {"EM_SETSEL", EM_SETSEL}, {"WM_SETFOCUS", WM_SETFOCUS},
                 {"WM_KILLFOCUS", WM_KILLFOCUS}};
    for (const auto& w : windows)
        for (const auto& m : quiet) EXPECT_EQ(counter.count(w.wnd, m.msg), 0) << w.name << " got " << m.name;
    EXPECT_EQ(text(), "336699");
    EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{6}));
    EXPECT_EQ(GetFocus(), box);
}

TEST_F(MainWindow, TheTickUndoesWhatTheUserDidInTheText) {
    start();
    const HWND box = form->control(FrmMain::Text1).hwnd();
    Patch patch(RGB(0x99, 0x66, 0x33), 700, 500);
    testing_support::moveCursor(760, 560);
    // The tick is called by hand and the timer stays off, so no other tick can undo an action
    // before the test has seen its effect.
    form->Timer1_Timer();
    ASSERT_EQ(text(), "336699");
    const struct {
        const char* what;
        // A plain function pointer is enough because the actions capture nothing; they are given
        // the text box and find other controls through its parent.
        void (*act)(HWND);
    } actions[] = {
        {"Home", [](HWND w) { pressKey(VK_HOME, w); }},
        {"End", [](HWND w) { pressKey(VK_END, w); }},
        {"Left", [](HWND w) { pressKey(VK_LEFT, w); }},
        {"a click in the text", [](HWND w) { click(w, 12, 5); }},
        {"a typed letter", [](HWND w) { pressKey('X', w); }},
        {"part of the text selected", [](HWND w) { SendMessageA(w, EM_SETSEL, 2, 4); }},
        {"Tab to the next control", [](HWND w) { pressKey(VK_TAB, w); }},
        {"a click on the chosen option button",
         [](HWND w) { click(GetDlgItem(GetParent(w), FrmMain::optStyle0 + 2)); }},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.what);
        a.act(box);
        // Guards against an action without effect, for which the checks after the tick would pass
        // without proving anything. One difference in the text, the selection or the focus is
        // enough.
        ASSERT_TRUE(text() != "336699" || selection() != std::make_pair(DWORD{0}, DWORD{6}) || GetFocus() != box)
            << "the action changed nothing to undo";
        // The colour under the pointer has not changed, so the tick must notice the altered text,
        // selection or focus itself and not rely on a new colour.
        form->Timer1_Timer();
        EXPECT_EQ(text(), "336699");
        EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{6}));
        EXPECT_EQ(GetFocus(), box);
    }
}

TEST_F(MainWindow, ANotationChosenInAnotherCopyShowsAtTheNextTickWithTheColourUnchanged) {
    start();
    Patch patch(RGB(0x99, 0x66, 0x33), 700, 500);
    testing_support::moveCursor(760, 560);
    FrmMain other(kApp);
    other.Form_Load();
    other.show();
    settle();
    // Gives the second form the patch's colour first, so that in the loop only the notation is new
    // to it.
    other.Timer1_Timer();
    ASSERT_EQ(other.control(FrmMain::Text1).text(), "336699");
    const struct {
        int index;
        const char* expected;
    } rows[] = {{3, "3368601"}, {5, " 153, 102, 51"}, {0, "= &H336699"}, {2, "336699"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.index);
        click(form->control(FrmMain::optStyle0 + row.index).hwnd());
        // Makes sure the choice is in the store before the other form ticks, as that is the only
        // way it can learn of it.
        ASSERT_EQ(store.getString("Style", "Options"), std::to_string(row.index));
        other.Timer1_Timer();
        EXPECT_EQ(other.currentColor(), 0x336699);
        EXPECT_EQ(other.control(FrmMain::Text1).text(), row.expected);
        EXPECT_TRUE(other.control(FrmMain::optStyle0 + row.index).value()) << "its buttons follow";
    }
}

TEST_F(MainWindow, EachNewColourShowsOnTheScreenInTheSwatch) {
    start();
    const HWND swatch = form->control(FrmMain::Picture1).hwnd();
    Patch patch(RGB(0x99, 0x66, 0x33), 700, 500);
    // Reads the middle of the swatch from the screen's DC, so it sees what the user sees; the
    // control's stored back colour could be right while nothing had been repainted.
    auto onScreen = [&] {
        RECT r{};
        GetWindowRect(swatch, &r);
        util::WindowDC screen = util::WindowDC::ofClient(nullptr);
        return GetPixel(screen.get(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    // The patch, then the bare desktop (painted #336699), and back.
    const struct {
        // The desktop's #336699 has red 0x33 in the low byte and so reads 0x996633, while the
        // patch, with red 0x99, reads 0x336699. Returning to the patch shows that an earlier
        // colour is painted again as well.
        int x, y;
        COLORREF colour;
        const char* text;
    } stops[] = {{760, 560, 0x336699, "336699"}, {20, 20, 0x996633, "996633"}, {760, 560, 0x336699, "336699"}};
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.text);
        testing_support::moveCursor(stop.x, stop.y);
        form->Timer1_Timer();
        // The swatch's value is right as soon as the tick returns, but the screen may follow
        // later, so only the pixel is waited for.
        EXPECT_EQ(form->currentColor(), static_cast<int32_t>(stop.colour));
        EXPECT_TRUE(testing_support::pumpUntil([&] { return onScreen() == stop.colour; }, 1000))
            << std::hex << onScreen();
        EXPECT_EQ(text(), stop.text);
        EXPECT_EQ(selection(), std::make_pair(DWORD{0}, DWORD{6}));
    }
}
