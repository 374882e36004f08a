// The colour picker with a screen reader, in high contrast and from the
// keyboard: its windows read through AccessibleObjectFromWindow, drawn in a
// high-contrast scheme (switched on through the appearance table, as Wine
// cannot), and walked with the keyboard.
#include "appearance.h"
#include "effects.h"
#include "frm_about.h"
#include "frm_main.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <memory>
#include <set>
#include <string>

using picker::FrmAbout;
using picker::FrmMain;
using testing_support::pressKey;
using testing_support::readAccessible;
using testing_support::ScratchKey;
using testing_support::settle;

namespace {

constexpr const char* kApp = "ravlin-a11y-test";

using namespace testing_support::high_contrast;

COLORREF schemeColor(int index) { return color(index, GetSysColor(index)); }

class Ravlin : public ::testing::Test {
protected:
    void SetUp() override {
        effects::current().exitProcess = [](UINT) {};
        effects::current().shellExecute = [this](HWND, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT) {
            opened.emplace_back(file ? file : "");
            return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
        };
        form = std::make_unique<FrmMain>(kApp);
        form->Form_Load();
        form->show();
        settle();
    }
    void TearDown() override {
        if (form->about() && form->about()->created()) {
            form->about()->Timer1_Timer();
            form->about()->unload();
        }
        form.reset();
    }
    HWND wnd(int id) { return form->control(id).hwnd(); }
    FrmAbout& openAbout() {
        form->Command3_Click();
        settle();
        return *form->about();
    }
    void highContrast(bool on) {
        appearance::current().highContrast = [on] { return on; };
        appearance::current().sysColor = on ? &schemeColor : [](int i) { return GetSysColor(i); };
    }
    // Every colour a window shows inside a rectangle of its client area.
    static std::set<COLORREF> colours(HWND w, RECT r) {
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        settle();
        util::WindowDC dc = util::WindowDC::ofClient(w);
        std::set<COLORREF> seen;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) seen.insert(GetPixel(dc.get(), x, y));
        return seen;
    }
    static std::set<COLORREF> colours(HWND w) {
        RECT r{};
        GetClientRect(w, &r);
        return colours(w, r);
    }

    ScratchKey store{kApp};
    effects::Override seam;
    appearance::Override scheme;
    std::vector<std::string> opened;
    std::unique_ptr<FrmMain> form;
};

}  // namespace

TEST_F(Ravlin, AScreenReaderReadsEveryControlByRoleAndName) {
    FrmAbout& about = openAbout();
    const struct {
        ui::Form* window;
        int id;
        long role;
        const char* name;
    } rows[] = {
        {form.get(), FrmMain::Text1, ROLE_SYSTEM_TEXT, "Colour value"},
        {form.get(), FrmMain::Picture1, ROLE_SYSTEM_GRAPHIC, "Swatch"},
        {form.get(), FrmMain::Check1, ROLE_SYSTEM_CHECKBUTTON, "Expand"},
        {form.get(), FrmMain::optStyle0 + 0, ROLE_SYSTEM_RADIOBUTTON, "= &H Style (Programming)"},
        {form.get(), FrmMain::optStyle0 + 1, ROLE_SYSTEM_RADIOBUTTON, "=\"#0000\" Style (HTML)"},
        {form.get(), FrmMain::optStyle0 + 2, ROLE_SYSTEM_RADIOBUTTON, "Hex Value"},
        {form.get(), FrmMain::optStyle0 + 3, ROLE_SYSTEM_RADIOBUTTON, "Decimal Value"},
        {form.get(), FrmMain::optStyle0 + 4, ROLE_SYSTEM_RADIOBUTTON, "Octal"},
        {form.get(), FrmMain::optStyle0 + 5, ROLE_SYSTEM_RADIOBUTTON, "RGB"},
        {form.get(), FrmMain::Command1, ROLE_SYSTEM_PUSHBUTTON, "Choose"},
        {form.get(), FrmMain::Check2, ROLE_SYSTEM_CHECKBUTTON, "Stay On Top"},
        {form.get(), FrmMain::Command2_0, ROLE_SYSTEM_PUSHBUTTON, "Help"},
        {form.get(), FrmMain::Command3, ROLE_SYSTEM_PUSHBUTTON, "About"},
        {form.get(), FrmMain::cmdExit, ROLE_SYSTEM_PUSHBUTTON, "Exit"},
        {&about, FrmAbout::picIcon, ROLE_SYSTEM_GRAPHIC, "Ravlin icon"},
        {&about, FrmAbout::lblTitle, ROLE_SYSTEM_STATICTEXT, "Ravlin"},
        {&about, FrmAbout::lblVersion, ROLE_SYSTEM_STATICTEXT, "Version 1.0.25"},
        {&about, FrmAbout::lblDisclaimer, ROLE_SYSTEM_STATICTEXT,
         "To learn more about our other products, please visit the web site below."},
        {&about, FrmAbout::cmdOK, ROLE_SYSTEM_PUSHBUTTON, "OK"},
        {&about, FrmAbout::cmdSysInfo, ROLE_SYSTEM_PUSHBUTTON, "System Info..."},
        {&about, FrmAbout::Label1, ROLE_SYSTEM_LINK, FrmAbout::kWebAddress},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.window->caption() << " / " << row.id);
        const auto read = readAccessible(row.window->control(row.id).hwnd());
        ASSERT_TRUE(read.found);
        EXPECT_EQ(testing_support::roleName(read.role), testing_support::roleName(row.role));
        EXPECT_EQ(read.name, row.name);
    }
    // The text box and the swatch both read the colour's text as their
    // value; the swatch adds the colour's name, the text box tells it as
    // its description.
    const auto text = readAccessible(wnd(FrmMain::Text1));
    EXPECT_EQ(text.value, "FFFFFF");
    EXPECT_EQ(text.description, "white");
    EXPECT_EQ(readAccessible(wnd(FrmMain::Picture1)).value, "FFFFFF, white");
    // The link's default action opens the maker's page, like a click.
    EXPECT_EQ(readAccessible(about.control(FrmAbout::Label1).hwnd()).defaultAction, "Jump");
    EXPECT_EQ(testing_support::doDefaultAction(about.control(FrmAbout::Label1).hwnd()), S_OK);
    settle();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], FrmAbout::kWebAddress);
}

TEST_F(Ravlin, TheSizeToggleIsNamedForWhatItDoesAndTheSwatchTellsOfNewColours) {
    const HWND toggle = wnd(FrmMain::Check1);
    {
        testing_support::WinEventRecorder events(toggle);
        form->control(FrmMain::Check1).setValue(true);
        EXPECT_EQ(events.count(EVENT_OBJECT_NAMECHANGE), 1);
    }
    auto read = readAccessible(toggle);
    EXPECT_EQ(read.name, "Compact");
    EXPECT_TRUE(read.state & STATE_SYSTEM_PRESSED);
    wchar_t caption[4] = {};
    GetWindowTextW(toggle, caption, 4);
    EXPECT_STREQ(caption, L"\xF0DA") << "the caption stays the glyph";
    form->control(FrmMain::Check1).setValue(false);
    read = readAccessible(toggle);
    EXPECT_EQ(read.name, "Expand");
    EXPECT_FALSE(read.state & STATE_SYSTEM_PRESSED);

    testing_support::WinEventRecorder events(wnd(FrmMain::Picture1));
    form->control(FrmMain::Picture1).setBackColor(255);
    form->UpdateText();
    EXPECT_EQ(events.count(EVENT_OBJECT_VALUECHANGE), 1);
    EXPECT_EQ(readAccessible(wnd(FrmMain::Picture1)).value, "0000FF, vivid red (red)");
    form->UpdateText();
    EXPECT_EQ(events.count(EVENT_OBJECT_VALUECHANGE), 1) << "an unchanged colour is not told again";
}

TEST_F(Ravlin, NoNotationRowCoversTheTextOfAnother) {
    form->control(FrmMain::Check1).setValue(true);
    settle();
    // What each row shows on the form with its neighbours there, against
    // what it shows with the row below it gone.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const HWND row = wnd(FrmMain::optStyle0 + i), below = wnd(FrmMain::optStyle0 + i + 1);
        RECT r{};
        GetWindowRect(row, &r);
        MapWindowPoints(nullptr, form->hwnd(), reinterpret_cast<POINT*>(&r), 2);
        RECT b{};
        GetWindowRect(below, &b);
        MapWindowPoints(nullptr, form->hwnd(), reinterpret_cast<POINT*>(&b), 2);
        ASSERT_LT(b.top, r.bottom) << "the rows overlap by their geometry";
        auto grab = [&] {
            RedrawWindow(form->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            settle();
            HDC dc = GetDC(form->hwnd());
            std::vector<COLORREF> px;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) px.push_back(GetPixel(dc, x, y));
            ReleaseDC(form->hwnd(), dc);
            return px;
        };
        // The form's own DC sees its children: without the clip they would
        // hide the rows from the comparison.
        const LONG_PTR style = GetWindowLongPtrA(form->hwnd(), GWL_STYLE);
        SetWindowLongPtrA(form->hwnd(), GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_CLIPCHILDREN));
        const auto together = grab();
        ShowWindow(below, SW_HIDE);
        const auto alone = grab();
        ShowWindow(below, SW_SHOW);
        SetWindowLongPtrA(form->hwnd(), GWL_STYLE, style);
        EXPECT_TRUE(together == alone) << "the row below paints over this one";
    }
}

TEST_F(Ravlin, ArrowKeysWalkTheNotationsWithTheFocusStayingInTheGroup) {
    form->control(FrmMain::Check1).setValue(true);
    form->control(FrmMain::Picture1).setBackColor(255);
    // How much of a row is drawn (text, mark and any focus cue), as it shows.
    const auto ink = [&](int i) {
        const HWND w = wnd(FrmMain::optStyle0 + i);
        RECT r{};
        GetClientRect(w, &r);
        util::WindowDC dc = util::WindowDC::ofClient(w);
        const COLORREF paper = GetPixel(dc.get(), r.right - 2, r.bottom / 2);
        int n = 0;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x) n += GetPixel(dc.get(), x, y) != paper;
        return n;
    };
    form->control(FrmMain::optStyle0 + 2).setFocus();
    const struct {
        int key, to;
        const char* text;
    } steps[] = {{VK_DOWN, 3, "255"},
                 {VK_DOWN, 4, " 377"},
                 {VK_DOWN, 5, " 255, 0, 0"},
                 {VK_DOWN, 0, "= &H0000FF"},
                 {VK_UP, 5, " 255, 0, 0"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.to);
        pressKey(step.key);
        EXPECT_EQ(GetFocus(), wnd(FrmMain::optStyle0 + step.to)) << "the focus stays in the group";
        EXPECT_TRUE(SendMessageA(wnd(FrmMain::optStyle0 + step.to), BM_GETSTATE, 0, 0) & BST_FOCUS);
        settle();
        const int focused = ink(step.to);
        form->control(FrmMain::Command1).setFocus();
        settle();
        EXPECT_GT(focused, ink(step.to)) << "the option shows the focus it has";
        form->control(FrmMain::optStyle0 + step.to).setFocus();
        settle();
        EXPECT_TRUE(form->control(FrmMain::optStyle0 + step.to).value());
        EXPECT_EQ(form->control(FrmMain::Text1).text(), step.text) << "the text follows all the same";
        DWORD a = 99, b = 99;
        SendMessageA(wnd(FrmMain::Text1), EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(a, 0u);
        EXPECT_EQ(b, std::string(step.text).size()) << "and is selected for when the focus goes there";
    }
    // A click on an option still hands the focus to the text box.
    testing_support::click(wnd(FrmMain::optStyle0 + 2));
    settle();
    EXPECT_EQ(GetFocus(), wnd(FrmMain::Text1));
    // So does a sampling tick, from wherever the focus is.
    form->control(FrmMain::optStyle0 + 2).setFocus();
    form->Timer1_Timer();
    EXPECT_EQ(GetFocus(), wnd(FrmMain::Text1));
}

TEST_F(Ravlin, TheKeyboardReachesEveryControlAndTheFocusIsNeverLost) {
    form->control(FrmMain::Check1).setValue(true);
    form->control(FrmMain::Text1).setFocus();
    const int stops[] = {FrmMain::Picture1, FrmMain::Check1,  FrmMain::optStyle0 + 2,
                         FrmMain::Command1, FrmMain::Check2,  FrmMain::Command2_0,
                         FrmMain::Command3, FrmMain::cmdExit, FrmMain::Text1};
    for (int id : stops) {
        SCOPED_TRACE(id);
        pressKey(VK_TAB);
        ASSERT_EQ(GetFocus(), wnd(id));
        const auto read = readAccessible(wnd(id));
        EXPECT_TRUE(read.state & STATE_SYSTEM_FOCUSED);
        EXPECT_FALSE(read.state & STATE_SYSTEM_INVISIBLE);
    }
    // Space works every button and box from where Tab put the focus.
    form->control(FrmMain::Check2).setFocus();
    pressKey(VK_SPACE);
    settle();
    EXPECT_TRUE(form->control(FrmMain::Check2).value());
    form->control(FrmMain::Check2).setValue(false);
    form->control(FrmMain::Command3).setFocus();
    pressKey(VK_SPACE);
    settle();
    ASSERT_NE(form->about(), nullptr);
    FrmAbout& about = *form->about();
    about.Timer1_Timer();
    settle();
    EXPECT_NE(GetFocus(), nullptr);
    EXPECT_TRUE(IsChild(about.hwnd(), GetFocus())) << "the About window has the keyboard";
    // The About window: OK, System Info and the link, round.
    const int aboutStops[] = {FrmAbout::cmdSysInfo, FrmAbout::Label1, FrmAbout::cmdOK};
    about.control(FrmAbout::cmdOK).setFocus();
    for (int id : aboutStops) {
        SCOPED_TRACE(id);
        pressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), about.control(id).hwnd());
    }
    about.control(FrmAbout::Label1).setFocus();
    pressKey(VK_RETURN);
    settle();
    EXPECT_EQ(opened.size(), 1u) << "Enter follows the link";
    about.control(FrmAbout::cmdOK).setFocus();
    pressKey(VK_RETURN);
    settle();
    EXPECT_FALSE(IsWindow(about.hwnd())) << "Enter on OK closes it";
    EXPECT_TRUE(form->enabled());
}

TEST_F(Ravlin, InHighContrastEveryWindowDrawsInTheSystemsColourPairs) {
    highContrast(true);
    form->control(FrmMain::Check1).setValue(true);
    FrmAbout& about = openAbout();
    const std::set<COLORREF> pair{kFace, kText};
    for (int id : {FrmAbout::lblTitle, FrmAbout::lblDisclaimer, FrmAbout::lblVersion}) {
        SCOPED_TRACE(id);
        const auto seen = colours(about.control(id).hwnd());
        EXPECT_TRUE(seen.count(kText)) << "the text shows";
        for (COLORREF c : seen) EXPECT_TRUE(pair.count(c)) << std::hex << c;
    }
    const auto link = colours(about.control(FrmAbout::Label1).hwnd());
    EXPECT_TRUE(link.count(kHot)) << "the link in the hot-track colour";
    EXPECT_FALSE(link.count(FrmAbout::kLinkColor));
    // The separator's two lines, and the form behind everything.
    const int y1 = about.pixels(2445), y2 = about.pixels(2460), x = about.pixels(2000);
    const auto lines = colours(about.hwnd(), RECT{x, y1, x + 1, y2 + 1});
    for (COLORREF c : lines) EXPECT_TRUE(pair.count(c)) << std::hex << c;
    EXPECT_TRUE(lines.count(kText));
    // The swatch keeps its colour: it is what the window is about.
    form->control(FrmMain::Picture1).setBackColor(0x336699);
    const auto swatch = colours(wnd(FrmMain::Picture1));
    EXPECT_TRUE(swatch.count(0x336699));
}

TEST_F(Ravlin, AWindowFollowsAChangeOfSchemeWhileItRuns) {
    form->control(FrmMain::Check1).setValue(true);
    FrmAbout& about = openAbout();
    const int x = form->pixels(2860), y = form->pixels(1200);  // bare form between options and buttons
    const RECT spot{x, y, x + 1, y + 1};
    EXPECT_EQ(colours(form->hwnd(), spot), std::set<COLORREF>{GetSysColor(COLOR_BTNFACE)});
    EXPECT_TRUE(colours(about.control(FrmAbout::lblTitle).hwnd()).count(0));
    // High contrast switched on while both windows are open: the system
    // tells every top-level window.
    highContrast(true);
    for (HWND w : {form->hwnd(), about.hwnd()}) {
        SendMessageA(w, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
        SendMessageA(w, WM_SYSCOLORCHANGE, 0, 0);
    }
    EXPECT_EQ(colours(form->hwnd(), spot), std::set<COLORREF>{kFace}) << "the cached brush followed";
    const auto title = colours(about.control(FrmAbout::lblTitle).hwnd());
    EXPECT_TRUE(title.count(kText));
    EXPECT_FALSE(title.count(0)) << "no black title left on the black scheme";
    // And back: the windows' own colours return.
    highContrast(false);
    for (HWND w : {form->hwnd(), about.hwnd()}) SendMessageA(w, WM_SYSCOLORCHANGE, 0, 0);
    EXPECT_EQ(colours(form->hwnd(), spot), std::set<COLORREF>{GetSysColor(COLOR_BTNFACE)});
    EXPECT_TRUE(colours(about.control(FrmAbout::Label1).hwnd()).count(FrmAbout::kLinkColor));
}
