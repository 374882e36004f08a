// The colour picker's About window under Wine: real windows, focus, timers
// and the real registry. Starting a program, the message box and opening the
// web address are recorded instead of happening.
#include "effects.h"
#include "frm_about.h"
#include "frm_main.h"
#include "module_path.h"
#include "registry.h"
#include "resource.h"
#include "system_calls.h"
#include "test_support.h"
#include "util_version.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using picker::FrmAbout;
using picker::FrmMain;
using testing_support::click;
using testing_support::pressKey;
using testing_support::pumpFor;
using testing_support::ScratchKey;
using testing_support::settle;

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr const char* kApp = "ravlin-about-test";

struct ShellCall {
    HWND owner;
    std::string verb, file, parameters, directory;
    int show;
};

struct StartCall {
    std::string application;  // "<null>" when none was given
    std::string commandLine;
    BOOL inherit;
    DWORD flags;
    bool environment;  // an environment block was passed
    STARTUPINFOA startup;
};

struct MessageCall {
    HWND owner;
    std::string text, caption;
    UINT type;
};

// Everything the About window sends out of the process.
struct Outside {
    std::vector<ShellCall> opened;
    std::vector<StartCall> started;
    std::vector<MessageCall> messages;
    // What a start answers: a fixed result, or the real CreateProcessA for
    // the cases that must really fail.
    BOOL startResult = TRUE;
    bool realStart = false;
};

// Puts recorders in place of the outward calls for its lifetime.
class Recording {
public:
    Recording() {
        auto& t = effects::current();
        t.shellExecute = [this](HWND owner, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, INT show) {
            out.opened.push_back({owner, verb ? verb : "<null>", file ? file : "<null>", params ? params : "<null>",
                                  dir ? dir : "<null>", show});
            return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));
        };
        t.createProcess = [this](LPCSTR app, LPSTR cmd, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL inherit,
                                 DWORD flags, LPVOID env, LPCSTR dir, LPSTARTUPINFOA si, LPPROCESS_INFORMATION pi) {
            out.started.push_back({app ? app : "<null>", cmd ? cmd : "<null>", inherit, flags, env != nullptr,
                                   si ? *si : STARTUPINFOA{}});
            if (out.realStart) return CreateProcessA(app, cmd, nullptr, nullptr, inherit, flags, env, dir, si, pi);
            return out.startResult;
        };
        t.messageBox = [this](HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
            out.messages.push_back({owner, text ? text : "<null>", caption ? caption : "<null>", type});
            return IDOK;
        };
    }
    Outside out;

private:
    effects::Override effects_;
};

RECT windowRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

bool isTopmost(HWND w) { return (GetWindowLongPtrA(w, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// The main window with the About window opened from it.
class AboutWindow : public ::testing::Test {
protected:
    void SetUp() override {
        main = std::make_unique<FrmMain>(kApp);
        main->Form_Load();
        main->show();
        main->control(FrmMain::Check1).setValue(true);  // the About button shows only when expanded
        settle();
    }

    // Opens it the way the About button does and lets the first tick enable OK.
    FrmAbout& open() {
        click(main->control(FrmMain::Command3).hwnd());
        FrmAbout& a = about();
        EXPECT_TRUE(testing_support::pumpUntil([&] { return a.control(FrmAbout::cmdOK).enabled(); }, 3000));
        return a;
    }
    // Opens it and holds it before its first tick: the timer is stopped
    // before any message can be handled.
    FrmAbout& openWaiting() {
        main->Command3_Click();
        FrmAbout& a = about();
        EXPECT_EQ(a.Timer1().interval(), 1u);
        EXPECT_TRUE(a.Timer1().enabled());
        a.Timer1().setEnabled(false);
        settle();
        return a;
    }
    FrmAbout& about() { return *main->about(); }
    bool aboutOpen() { return main->about() && main->about()->created() && IsWindow(main->about()->hwnd()); }

    ScratchKey store{kApp};
    Recording rec;
    std::unique_ptr<FrmMain> main;
};

}  // namespace

// ----------------------------------------------------------- the window ----

TEST_F(AboutWindow, ShowsTitleAndVersionCentredAndTopmostAboveTheDisabledMainWindow) {
    FrmAbout& a = open();
    EXPECT_EQ(a.caption(), "About Ravlin");
    EXPECT_EQ(a.control(FrmAbout::lblTitle).text(), "Ravlin");
    EXPECT_EQ(a.control(FrmAbout::lblVersion).text(), "Version " UTIL_VERSION_SHORT);
    EXPECT_EQ(a.control(FrmAbout::Label1).text(), FrmAbout::kWebAddress);
    EXPECT_EQ(a.control(FrmAbout::cmdOK).text(), "OK");
    EXPECT_EQ(a.control(FrmAbout::cmdSysInfo).text(), "&System Info...");
    EXPECT_NE(a.control(FrmAbout::lblDisclaimer).text().find("web site below"), std::string::npos);

    RECT client{};
    GetClientRect(a.hwnd(), &client);
    EXPECT_EQ(client.right, testing_support::screenPixels(FrmAbout::kClientWidth));
    EXPECT_EQ(client.bottom, testing_support::screenPixels(FrmAbout::kClientHeight));
    const RECT r = windowRect(a.hwnd());
    RECT area{};  // the work area of the main window's monitor, the only one here
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    EXPECT_NEAR(r.left, area.left + (area.right - area.left - (r.right - r.left)) / 2.0, 1);
    EXPECT_NEAR(r.top, area.top + (area.bottom - area.top - (r.bottom - r.top)) / 2.0, 1);

    EXPECT_TRUE(a.visible());
    EXPECT_TRUE(isTopmost(a.hwnd()));
    EXPECT_FALSE(isTopmost(main->hwnd())) << "only the About window is put above the others";
    EXPECT_EQ(GetActiveWindow(), a.hwnd());
    EXPECT_FALSE(main->enabled());
    EXPECT_TRUE(main->visible());
}

TEST_F(AboutWindow, HasAFixedDialogFrameNoBoxesNoTaskbarButtonAndTheProgramIcon) {
    FrmAbout& a = open();
    const LONG_PTR style = GetWindowLongPtrA(a.hwnd(), GWL_STYLE);
    const LONG_PTR ex = GetWindowLongPtrA(a.hwnd(), GWL_EXSTYLE);
    EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
    EXPECT_NE(style & WS_SYSMENU, 0) << "the close box stays";
    EXPECT_NE(ex & WS_EX_DLGMODALFRAME, 0);
    // An owned window without WS_EX_APPWINDOW gets no taskbar button.
    EXPECT_EQ(ex & WS_EX_APPWINDOW, 0);
    EXPECT_EQ(GetWindow(a.hwnd(), GW_OWNER), main->hwnd());

    const auto big = reinterpret_cast<HICON>(SendMessageA(a.hwnd(), WM_GETICON, ICON_BIG, 0));
    const HANDLE programIcon =
        a.image(IDI_RAVLIN, IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    ASSERT_NE(programIcon, nullptr);
    EXPECT_EQ(big, programIcon);
    EXPECT_NE(a.control(FrmAbout::picIcon).icon(), nullptr);
}

TEST_F(AboutWindow, ControlsSitAtTheirTwipsGeometry) {
    FrmAbout& a = open();
    RECT client{};
    GetClientRect(a.hwnd(), &client);
    MapWindowPoints(a.hwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    const struct {
        int id, left, top, width, height;
    } rows[] = {
        {FrmAbout::lblTitle, 1050, 240, 3885, 480},      {FrmAbout::lblVersion, 1050, 780, 3885, 225},
        {FrmAbout::lblDisclaimer, 255, 2625, 3870, 420}, {FrmAbout::cmdOK, 4245, 2625, 1260, 345},
        {FrmAbout::cmdSysInfo, 4260, 3075, 1245, 345},   {FrmAbout::Label1, 225, 3210, 3765, 285},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const RECT r = windowRect(a.control(row.id).hwnd());
        EXPECT_EQ(r.left - client.left, testing_support::screenPixels(row.left));
        EXPECT_EQ(r.top - client.top, testing_support::screenPixels(row.top));
        EXPECT_EQ(r.right - r.left, testing_support::screenPixels(row.width));
        EXPECT_EQ(r.bottom - r.top, testing_support::screenPixels(row.height));
    }
    // The icon's box takes the size of its picture.
    const RECT pic = windowRect(a.control(FrmAbout::picIcon).hwnd());
    EXPECT_EQ(pic.left - client.left, testing_support::screenPixels(240));
    EXPECT_EQ(pic.top - client.top, testing_support::screenPixels(240));
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(a.control(FrmAbout::picIcon).icon(), &info));
    BITMAP bm{};
    GetObjectA(info.hbmColor, sizeof bm, &bm);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    EXPECT_EQ(pic.right - pic.left, bm.bmWidth);
    EXPECT_EQ(pic.bottom - pic.top, bm.bmHeight);

    LOGFONTA lf{};
    GetObjectA(a.control(FrmAbout::Label1).font(), sizeof lf, &lf);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
    EXPECT_TRUE(lf.lfUnderline);
    EXPECT_EQ(a.control(FrmAbout::Label1).spec().align, ui::Align::Center);
    EXPECT_EQ(a.control(FrmAbout::lblTitle).foreColor(), 0x00000000u);
    EXPECT_EQ(a.control(FrmAbout::lblDisclaimer).foreColor(), 0x00000000u);
}

TEST_F(AboutWindow, TheEtchedLineIsDrawnAcrossTheWindow) {
    FrmAbout& a = open();
    UpdateWindow(a.hwnd());
    settle();
    util::WindowDC dc = util::WindowDC::ofClient(a.hwnd());
    const int x = testing_support::screenPixels(2800);
    const int grey = testing_support::screenPixels(2445);
    EXPECT_EQ(GetPixel(dc.get(), x, grey), 0x808080u);
    // The white half lies just below the grey one, whichever way the two
    // pixel rows of its pen fall.
    const bool whiteBelow =
        GetPixel(dc.get(), x, grey + 1) == 0xFFFFFFu || GetPixel(dc.get(), x, grey + 2) == 0xFFFFFFu;
    EXPECT_TRUE(whiteBelow);
}

// ----------------------------------------------------------- modality ----

TEST_F(AboutWindow, MainWindowIsDisabledWhileOpenAndEnabledAndShownAfterOK) {
    FrmAbout& a = open();
    EXPECT_FALSE(main->enabled());
    EXPECT_EQ(GetFocus(), a.control(FrmAbout::cmdOK).hwnd()) << "OK takes the focus once it is enabled";
    click(a.control(FrmAbout::cmdOK).hwnd());
    EXPECT_FALSE(aboutOpen());
    EXPECT_TRUE(main->enabled());
    EXPECT_TRUE(main->visible());
    EXPECT_EQ(GetActiveWindow(), main->hwnd());
    EXPECT_TRUE(IsChild(main->hwnd(), GetFocus()));
    // Usable again: a click on the size toggle reaches it.
    click(main->control(FrmMain::Check1).hwnd());
    EXPECT_FALSE(main->control(FrmMain::Check1).value());
}

namespace {
struct CloseAction {
    const char* label;
    std::function<void(FrmAbout&)> act;
};

const CloseAction kCloseActions[] = {
    {"close box",
     [](FrmAbout& a) {
         PostMessageA(a.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
         settle();
     }},
    {"Enter", [](FrmAbout&) { pressKey(VK_RETURN); }},
    {"Esc", [](FrmAbout&) { pressKey(VK_ESCAPE); }},
    {"Alt+F4", [](FrmAbout&) { testing_support::pressAltKey(VK_F4); }},
    {"unload", [](FrmAbout& a) { a.unload(); }},
};
}  // namespace

TEST_F(AboutWindow, ClosingIsRefusedBeforeTheFirstTickAndAcceptedAfterIt) {
    for (const CloseAction& action : kCloseActions) {
        SCOPED_TRACE(action.label);
        FrmAbout& a = openWaiting();
        EXPECT_FALSE(a.control(FrmAbout::cmdOK).enabled());
        action.act(a);
        EXPECT_TRUE(aboutOpen());
        EXPECT_FALSE(main->enabled());

        a.Timer1().setEnabled(true);
        ASSERT_TRUE(testing_support::pumpUntil([&] { return a.control(FrmAbout::cmdOK).enabled(); }, 3000));
        action.act(a);
        EXPECT_FALSE(aboutOpen());
        EXPECT_TRUE(main->enabled());
        EXPECT_TRUE(main->visible());
    }
    EXPECT_TRUE(rec.out.started.empty());
    EXPECT_TRUE(rec.out.messages.empty());
}

TEST_F(AboutWindow, TheTimerStopsOnceOKIsEnabledAndALateTickChangesNothing) {
    FrmAbout& a = open();
    EXPECT_FALSE(a.Timer1().enabled()) << "nothing is left for later ticks to do";
    a.control(FrmAbout::cmdSysInfo).setFocus();
    a.Timer1().tick();
    settle();
    EXPECT_TRUE(a.control(FrmAbout::cmdOK).enabled());
    EXPECT_FALSE(a.Timer1().enabled());
    EXPECT_EQ(GetFocus(), a.control(FrmAbout::cmdSysInfo).hwnd()) << "a later tick leaves the focus alone";
}

TEST_F(AboutWindow, SamplingGoesOnWhileTheAboutWindowIsOpen) {
    pressKey(VK_F2, main->control(FrmMain::Text1).hwnd());
    ASSERT_TRUE(main->Timer1().enabled());
    FrmAbout& a = open();
    // The pointer over the About window's face: the swatch must follow it
    // there from whatever colour it had.
    const RECT r = windowRect(a.control(FrmAbout::lblTitle).hwnd());
    testing_support::moveCursor(r.right - 3, r.bottom - 3);  // clear of the text
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    main->control(FrmMain::Picture1).setBackColor(0x123456);
    EXPECT_TRUE(testing_support::pumpUntil([&] { return static_cast<COLORREF>(main->currentColor()) == face; }, 3000))
        << std::hex << main->currentColor();
    EXPECT_TRUE(main->Timer1().enabled());
}

TEST_F(AboutWindow, FocusAndSelectionHoldInTheTextWhileSamplingAfterItCloses) {
    const HWND box = main->control(FrmMain::Text1).hwnd();
    pressKey(VK_F2, box);
    ASSERT_TRUE(main->Timer1().enabled());
    FrmAbout& a = open();
    click(a.control(FrmAbout::cmdOK).hwnd());
    ASSERT_FALSE(aboutOpen());
    EXPECT_TRUE(testing_support::pumpUntil([&] { return GetFocus() == box; }, 1000)) << "within a tick or two";
    pumpFor(300);  // more ticks, none of which may move the focus
    EXPECT_EQ(GetActiveWindow(), main->hwnd());
    EXPECT_EQ(GetFocus(), box);
    DWORD start = 99, end = 99;
    SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthA(box)));
    EXPECT_GT(end, 0u);
}

TEST_F(AboutWindow, EveryOpeningIsAFreshWindow) {
    FrmAbout& first = open();
    const HWND firstWindow = first.hwnd();
    click(first.control(FrmAbout::Label1).hwnd());
    EXPECT_EQ(first.control(FrmAbout::Label1).foreColor(), FrmAbout::kLinkVisitedColor);
    click(first.control(FrmAbout::cmdOK).hwnd());
    EXPECT_FALSE(IsWindow(firstWindow)) << "closing destroys the window";

    main->Command3_Click();
    FrmAbout& second = about();
    EXPECT_EQ(second.control(FrmAbout::Label1).foreColor(), FrmAbout::kLinkColor);
    EXPECT_FALSE(second.control(FrmAbout::cmdOK).enabled());
    settle();
    EXPECT_TRUE(second.control(FrmAbout::cmdOK).enabled());

    // Loaded on its own, the window waits for an opener to start its timer.
    FrmAbout alone(*main);
    alone.Form_Load();
    EXPECT_FALSE(alone.Timer1().enabled());
    EXPECT_EQ(alone.Timer1().interval(), 10u);
    EXPECT_FALSE(alone.control(FrmAbout::cmdOK).enabled());
    EXPECT_EQ(alone.control(FrmAbout::Label1).foreColor(), FrmAbout::kLinkColor);
}

// ---------------------------------------------------------------- link ----

TEST_F(AboutWindow, TheLinkTurnsDarkCyanOnAnyPressAndRedAfterAClickThatOpensTheAddress) {
    FrmAbout& a = open();
    const HWND link = a.control(FrmAbout::Label1).hwnd();
    auto colour = [&] { return a.control(FrmAbout::Label1).foreColor(); };
    EXPECT_EQ(colour(), FrmAbout::kLinkColor);

    // Press, then release elsewhere: no click.
    RECT rc{};
    GetClientRect(link, &rc);
    PostMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.right / 2, rc.bottom / 2));
    settle();
    EXPECT_EQ(colour(), FrmAbout::kLinkPressedColor);
    PostMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(rc.right + 40, rc.bottom + 40));
    settle();
    EXPECT_EQ(colour(), FrmAbout::kLinkPressedColor);
    EXPECT_TRUE(rec.out.opened.empty());

    // A click opens the address through the desktop window.
    click(link);
    EXPECT_EQ(colour(), FrmAbout::kLinkVisitedColor);
    ASSERT_EQ(rec.out.opened.size(), 1u);
    const ShellCall& call = rec.out.opened[0];
    EXPECT_EQ(call.owner, GetDesktopWindow());
    EXPECT_EQ(call.verb, "Open");
    EXPECT_EQ(call.file, FrmAbout::kWebAddress);
    EXPECT_EQ(call.parameters, "");
    EXPECT_EQ(call.directory, "");
    EXPECT_EQ(call.show, SW_SHOWNORMAL);

    // Any other button: dark cyan again, and nothing opens.
    PostMessageA(link, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(2, 2));
    PostMessageA(link, WM_RBUTTONUP, 0, MAKELPARAM(2, 2));
    settle();
    EXPECT_EQ(colour(), FrmAbout::kLinkPressedColor);
    PostMessageA(link, WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(2, 2));
    PostMessageA(link, WM_MBUTTONUP, 0, MAKELPARAM(2, 2));
    settle();
    EXPECT_EQ(colour(), FrmAbout::kLinkPressedColor);
    EXPECT_EQ(rec.out.opened.size(), 1u);

    // Even a failed open leaves the link red.
    effects::Override failing;
    effects::Table& api = effects::current();
    int failedOpens = 0;
    api.shellExecute = [&](HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT) {
        ++failedOpens;
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_NOASSOC));
    };
    click(link);
    EXPECT_EQ(failedOpens, 1);
    EXPECT_EQ(colour(), FrmAbout::kLinkVisitedColor);
}

TEST_F(AboutWindow, TheKeyboardReachesTheLinkAndOpensItOncePerPress) {
    FrmAbout& a = open();
    const HWND link = a.control(FrmAbout::Label1).hwnd();
    EXPECT_TRUE(GetWindowLongPtrA(link, GWL_STYLE) & WS_TABSTOP);
    for (int i = 0; i < 4 && GetFocus() != link; ++i) testing_support::pressKey(VK_TAB);
    ASSERT_EQ(GetFocus(), link) << "Tab never reached the link";
    EXPECT_TRUE(rec.out.opened.empty()) << "reaching the link opens nothing";

    testing_support::pressKey(VK_RETURN);
    ASSERT_EQ(rec.out.opened.size(), 1u);
    EXPECT_EQ(rec.out.opened[0].file, FrmAbout::kWebAddress);
    EXPECT_EQ(a.control(FrmAbout::Label1).foreColor(), FrmAbout::kLinkVisitedColor);
    EXPECT_TRUE(aboutOpen()) << "Enter on the link is not OK";
    testing_support::pressKey(VK_SPACE);
    EXPECT_EQ(rec.out.opened.size(), 2u);
    // A held key repeats its press; only the first one opens.
    const LPARAM repeat = 1 | (static_cast<LPARAM>(MapVirtualKeyA(VK_RETURN, 0)) << 16) | (LPARAM{1} << 30);
    PostMessageA(link, WM_KEYDOWN, VK_RETURN, repeat);
    settle();
    EXPECT_EQ(rec.out.opened.size(), 2u);
}

TEST_F(AboutWindow, ThePointerOverTheLinkIsTheProgramsPointingHand) {
    FrmAbout& a = open();
    const HCURSOR hand = a.linkCursor();
    ASSERT_NE(hand, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(hand, &info));
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(info.xHotspot, 12u);
    EXPECT_EQ(info.yHotspot, 1u);
    ASSERT_NE(info.hbmColor, nullptr);
    BITMAP bm{};
    GetObjectA(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, 32);
    // Our own picture: black at the fingertip, blue in the cuff.
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, info.hbmColor);
    EXPECT_EQ(GetPixel(mem, 12, 1), 0x000000u);
    EXPECT_EQ(GetPixel(mem, 12, 13), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(mem, 15, 26), 0xFF0000u);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    // The link asks for it when the pointer is over it; the rest of the window does not.
    const HWND link = a.control(FrmAbout::Label1).hwnd();
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    SendMessageA(link, WM_SETCURSOR, reinterpret_cast<WPARAM>(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), hand);
    const HWND title = a.control(FrmAbout::lblTitle).hwnd();
    SendMessageA(title, WM_SETCURSOR, reinterpret_cast<WPARAM>(title), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(GetCursor(), hand);
}

namespace {
// The width of an icon's or cursor's picture, and the colour of one of its pixels.
int pictureWidth(HICON icon, POINT probe = {-1, -1}, COLORREF* colour = nullptr) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return 0;
    util::UniqueHandle<HBITMAP, util::GdiClose> bits(info.hbmColor), mask(info.hbmMask);
    BITMAP bm{};
    GetObjectA(bits.get(), sizeof bm, &bm);
    if (colour) {
        HDC mem = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(mem, bits.get());
        *colour = GetPixel(mem, probe.x < 0 ? static_cast<int>(info.xHotspot) : probe.x,
                           probe.y < 0 ? static_cast<int>(info.yHotspot) : probe.y);
        SelectObject(mem, old);
        DeleteDC(mem);
    }
    return bm.bmWidth;
}
}  // namespace

// On a monitor of another DPI the About window is laid out again from its
// table; its icons and the link's pointer are made for that DPI, the pointer's
// hot spot still on the fingertip; and the way back ends where it began.
TEST_F(AboutWindow, FollowsTheDpiOfItsMonitor) {
    using testing_support::TwipsRow;
    FrmAbout& a = open();
    const TwipsRow rows[] = {
        {FrmAbout::lblTitle, 1050, 240, 3885, 480},      {FrmAbout::lblVersion, 1050, 780, 3885, 225},
        {FrmAbout::lblDisclaimer, 255, 2625, 3870, 420}, {FrmAbout::cmdOK, 4245, 2625, 1260, 345},
        {FrmAbout::cmdSysInfo, 4260, 3075, 1245, 345},   {FrmAbout::Label1, 225, 3210, 3765, 285},
    };
    const auto before = testing_support::layoutOf(a.hwnd());
    const std::string version = a.control(FrmAbout::lblVersion).text();
    const int base = testing_support::harnessDpi();
    for (const int dpi : {testing_support::kHighDpi, base}) {
        testing_support::sendDpiChanged(a, dpi);
        settle();
        testing_support::expectLaidOutAt(a, rows, dpi);
        const ui::Control& pic = a.control(FrmAbout::picIcon);
        const RECT r = windowRect(pic.hwnd());
        POINT origin{0, 0};
        ClientToScreen(a.hwnd(), &origin);
        EXPECT_EQ(r.left - origin.x, testing_support::pixelsAt(240, dpi));
        EXPECT_EQ(r.top - origin.y, testing_support::pixelsAt(240, dpi));
        EXPECT_EQ(r.right - r.left, ui::metricAt(SM_CXICON, dpi)) << "the picture box keeps the size of its picture";
        EXPECT_EQ(pictureWidth(pic.icon()), ui::metricAt(SM_CXICON, dpi));
        const auto big = reinterpret_cast<HICON>(SendMessageA(a.hwnd(), WM_GETICON, ICON_BIG, 0));
        const auto small = reinterpret_cast<HICON>(SendMessageA(a.hwnd(), WM_GETICON, ICON_SMALL, 0));
        EXPECT_EQ(pictureWidth(big), ui::metricAt(SM_CXICON, dpi));
        EXPECT_EQ(pictureWidth(small), ui::metricAt(SM_CXSMICON, dpi));
        COLORREF atHotSpot = 0xFFFFFFFF;
        EXPECT_EQ(pictureWidth(a.linkCursor(), {-1, -1}, &atHotSpot), ui::metricAt(SM_CXCURSOR, dpi));
        EXPECT_EQ(atHotSpot, 0x000000u) << "the hot spot is on the fingertip";
        EXPECT_TRUE(a.control(FrmAbout::cmdOK).enabled());
        EXPECT_EQ(a.control(FrmAbout::lblVersion).text(), version);
        EXPECT_EQ(GetFocus(), a.control(FrmAbout::cmdOK).hwnd());
    }
    EXPECT_EQ(testing_support::layoutOf(a.hwnd()), before) << "the round trip drifted";
}

// ------------------------------------------------------------- version ----

TEST(ProgramVersion, ComesFromTheVersionResourceOfTheProgramsOwnFile) {
    const auto own = picker::fileVersion(util::modulePathW());
    ASSERT_TRUE(own.has_value());
    // The build's own version, as CMakeLists.txt's project() gives it.
    EXPECT_EQ(*own, (picker::VersionNumbers{UTIL_VERSION_MAJOR, UTIL_VERSION_MINOR, UTIL_VERSION_PATCH}));
    EXPECT_EQ(picker::versionText(*own), UTIL_VERSION_SHORT);

    const testing_support::TempFolder temp("ravlin-about");
    const std::string plain = temp.file("no-version.txt");
    std::ofstream(plain) << "no version here";
    EXPECT_FALSE(picker::fileVersion(fs::path(plain).wstring()).has_value());
    EXPECT_FALSE(picker::fileVersion(L"C:\\no\\such\\program.exe").has_value());

    // A copy in a folder named in Cyrillic and Chinese, which no ANSI code
    // page holds, still has its version read.
    const fs::path folder = fs::path(temp.path()) / L"ravlin-\x0422\x0435\x0441\x0442-\x6E2C\x8A66";
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_ACP, 0, folder.c_str(), -1, nullptr, 0, nullptr, &lost);
    ASSERT_TRUE(lost) << "the test needs a name the code page lacks";
    fs::create_directories(folder);
    fs::copy_file(fs::path(util::modulePathW()), folder / L"ravlin.exe");
    EXPECT_EQ(picker::fileVersion((folder / L"ravlin.exe").wstring()), own);
}

TEST(ProgramVersion, ShowsMajorMinorAndRevisionWithoutLeadingZeros) {
    const struct {
        DWORD ms, ls;
        const char* text;
    } rows[] = {
        {0x00010000, 0x00000019, "1.0.25"}, {0x00010000, 0x00070019, "1.0.25"},  // the build number is not shown
        {0x000A0003, 0x00000000, "10.3.0"}, {0xFFFFFFFF, 0x0000FFFF, "65535.65535.65535"},
        {0x00000000, 0xFFFF0000, "0.0.0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(picker::versionText(picker::versionNumbers(row.ms, row.ls)), row.text);
    }
}

// ------------------------------------------------------------ registry ----

TEST(KeyValueText, ReadsTextNumbersAndNothingElse) {
    const struct {
        const char* label;
        DWORD type;
        std::vector<BYTE> bytes;
        std::optional<std::string> text;
    } rows[] = {
        {"text with terminator", REG_SZ, {'a', 'b', 'c', 0}, "abc"},
        {"text without terminator", REG_SZ, {'a', 'b', 'c'}, "abc"},
        {"only one terminator goes", REG_SZ, {'a', 0, 0}, "a\0"s},
        {"embedded zero kept", REG_SZ, {'a', 0, 'b', 0}, "a\0b"s},
        {"empty text", REG_SZ, {0}, ""},
        {"no bytes of text", REG_SZ, {}, ""},
        {"high byte zero", REG_DWORD, {0x05, 0x01, 0x00, 0x00}, "&h000105"},
        {"all four bytes", REG_DWORD, {0x78, 0x56, 0x34, 0x12}, "&h12345678"},
        {"zero", REG_DWORD, {0, 0, 0, 0}, "&h000000"},
        {"upper-case digits", REG_DWORD, {0xEF, 0xBE, 0xAD, 0xDE}, "&hDEADBEEF"},
        {"no bytes of number", REG_DWORD, {}, ""},
        {"binary", REG_BINARY, {1, 2, 3}, std::nullopt},
        {"expandable text", REG_EXPAND_SZ, {'%', 'x', '%', 0}, std::nullopt},
        {"several texts", REG_MULTI_SZ, {'a', 0, 0}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(picker::keyValueText(row.type, row.bytes), row.text);
    }
}

namespace {
// Values written with exactly the bytes given, below a scratch key of HKCU.
class RegistryValues : public ::testing::Test {
protected:
    void put(const std::string& name, DWORD type, const std::vector<BYTE>& bytes, const std::string& subkey = "") {
        const std::string path = subkey.empty() ? store.path() : store.path() + "\\" + subkey;
        const util::OpenedKey k = util::createKey(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS);
        ASSERT_EQ(k.status, ERROR_SUCCESS);
        const std::string exact(bytes.begin(), bytes.end());
        ASSERT_EQ(testing_support::storeExact(k.key.get(), name.c_str(), type, exact), ERROR_SUCCESS);
        ASSERT_EQ(testing_support::fetchExact(k.key.get(), name.c_str()), (testing_support::RawValue{type, exact}))
            << "stored with other bytes than given";
    }
    static std::vector<BYTE> text(const std::string& s, bool terminator) {
        std::vector<BYTE> b(s.begin(), s.end());
        if (terminator) b.push_back(0);
        return b;
    }
    ScratchKey store{"ravlin-about-keys"};
};
}  // namespace

TEST_F(RegistryValues, GetKeyValueReadsOneValueAsText) {
    const std::string big(1500, 'x');
    const std::string fits(1023, 'y');
    put("terminated", REG_SZ, text("C:\\Tools\\msinfo32.exe", true));
    put("unterminated", REG_SZ, text("abc", false));
    put("small number", REG_DWORD, {0x05, 0x01, 0x00, 0x00});
    put("large number", REG_DWORD, {0x78, 0x56, 0x34, 0x12});
    put("too long", REG_SZ, text(big, true));
    put("just fits", REG_SZ, text(fits, true));
    put("binary", REG_BINARY, {1, 2, 3, 4});
    put("empty", REG_SZ, {});
    put("empty number", REG_DWORD, {});
    const struct {
        const char* label;
        std::string key, value;
        bool found;
        std::string text;
    } rows[] = {
        {"text with its terminator", store.path(), "terminated", true, "C:\\Tools\\msinfo32.exe"},
        {"text without a terminator", store.path(), "unterminated", true, "abc"},
        {"number with a zero high byte", store.path(), "small number", true, "&h000105"},
        {"number without one", store.path(), "large number", true, "&h12345678"},
        {"over 1024 bytes", store.path(), "too long", false, ""},
        {"1024 bytes", store.path(), "just fits", true, fits},
        {"another type keeps the caller's text", store.path(), "binary", true, "caller's text"},
        {"no data at all", store.path(), "empty", true, ""},
        {"a number without data", store.path(), "empty number", true, ""},
        {"missing value", store.path(), "absent", false, ""},
        {"missing key", store.path() + "\\absent", "terminated", false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        std::string keyVal = "caller's text";
        EXPECT_EQ(FrmAbout::GetKeyValue(HKEY_CURRENT_USER, row.key, row.value, keyVal), row.found);
        EXPECT_EQ(keyVal, row.text);
    }
    // An opened key serves as a root as well as a predefined one does.
    std::string keyVal;
    EXPECT_TRUE(FrmAbout::GetKeyValue(store.key(), "", "unterminated", keyVal));
    EXPECT_EQ(keyVal, "abc");
}

namespace {
// Opens as Windows does for a standard user below HKEY_LOCAL_MACHINE: a
// request for more than read rights is refused.
std::vector<REGSAM> g_asked;
LONG WINAPI openAsStandardUser(HKEY root, LPCSTR path, DWORD options, REGSAM access, PHKEY out) {
    g_asked.push_back(access);
    if (access & ~static_cast<REGSAM>(KEY_READ)) return ERROR_ACCESS_DENIED;
    return RegOpenKeyExA(root, path, options, access, out);
}
}  // namespace

TEST_F(RegistryValues, GetKeyValueAsksForReadRightsOnly) {
    put("terminated", REG_SZ, text("C:\\Tools\\msinfo32.exe", true));
    util::RegistryOverride standardUser;
    util::registry().openKey = openAsStandardUser;
    g_asked.clear();
    std::string keyVal;
    EXPECT_TRUE(FrmAbout::GetKeyValue(HKEY_CURRENT_USER, store.path(), "terminated", keyVal));
    EXPECT_EQ(keyVal, "C:\\Tools\\msinfo32.exe");
    EXPECT_EQ(g_asked, std::vector<REGSAM>{KEY_READ});
}

// -------------------------------------------------- System Information ----

namespace {
constexpr const char* kMsinfo = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
constexpr const char* kLocation = "SOFTWARE\\Microsoft\\Shared Tools Location";

enum class Tool { None, File, Hidden, System, ReadOnly, Folder };

struct SysInfoCase {
    const char* label;
    std::optional<std::vector<BYTE>> path{};  // the "PATH" value, as REG_SZ unless pathType says otherwise
    DWORD pathType = REG_SZ;
    bool location = false;  // the "MSINFO" folder value, pointing at a folder of the test's own
    Tool tool = Tool::None;
    // msinfo32.exe in a system folder of the test's own; with realSystem, the
    // Windows system folder itself (Wine keeps the tool there, as Windows does).
    Tool systemTool = Tool::None;
    bool realSystem = false;
    BOOL startResult = TRUE;
    bool realStart = false;
    // What is started: "<folder>" stands for the test's folder, "<system>" for
    // the system folder.
    std::vector<std::string> started{};
    bool message = false;
};

std::vector<BYTE> bytesOf(const std::string& s) {
    std::vector<BYTE> b(s.begin(), s.end());
    b.push_back(0);
    return b;
}

const SysInfoCase kSysInfoCases[] = {
    {.label = "first value started without looking for the file",
     .path = bytesOf("C:\\nowhere\\msinfo32.exe"),
     .started = {"C:\\nowhere\\msinfo32.exe"}},
    {.label = "first value preferred over the second",
     .path = bytesOf("C:\\nowhere\\msinfo32.exe"),
     .location = true,
     .tool = Tool::File,
     .started = {"C:\\nowhere\\msinfo32.exe"}},
    {.label = "failed start of the first value is not followed by the second",
     .path = bytesOf("C:\\nowhere\\msinfo32.exe"),
     .location = true,
     .tool = Tool::File,
     .systemTool = Tool::File,
     .realStart = true,
     .started = {"C:\\nowhere\\msinfo32.exe"},
     .message = true},
    {.label = "a path with spaces is one program",
     .path = bytesOf("C:\\Program Files\\Common Files\\MSINFO32.EXE"),
     .started = {"C:\\Program Files\\Common Files\\MSINFO32.EXE"}},
    {.label = "a quoted path is the path inside the quotes",
     .path = bytesOf("\"C:\\Program Files\\MSINFO32.EXE\""),
     .started = {"C:\\Program Files\\MSINFO32.EXE"}},
    {.label = "a stray quote makes no program", .path = bytesOf("C:\\Program Files\\x.exe\" /evil"), .message = true},
    {.label = "PATH of another type is found empty and starts nothing",
     .path = std::vector<BYTE>{1, 2, 3},
     .pathType = REG_BINARY,
     .location = true,
     .tool = Tool::File,
     .message = true},
    {.label = "second entry with the program in its folder",
     .location = true,
     .tool = Tool::File,
     .started = {"<folder>\\MSINFO32.EXE"}},
    {.label = "second entry with a read-only program",
     .location = true,
     .tool = Tool::ReadOnly,
     .started = {"<folder>\\MSINFO32.EXE"}},
    {.label = "second entry whose program cannot start",
     .location = true,
     .tool = Tool::File,
     .realStart = true,
     .started = {"<folder>\\MSINFO32.EXE"},
     .message = true},
    {.label = "second entry without the program", .location = true, .message = true},
    {.label = "second entry with a hidden program", .location = true, .tool = Tool::Hidden, .message = true},
    {.label = "second entry with a system file", .location = true, .tool = Tool::System, .message = true},
    {.label = "second entry with a folder of that name", .location = true, .tool = Tool::Folder, .message = true},
    {.label = "neither entry", .message = true},
    {.label = "neither entry and the program in the system folder",
     .systemTool = Tool::File,
     .started = {"<system>\\msinfo32.exe"}},
    {.label = "neither entry and the real system folder", .realSystem = true, .started = {"<system>\\msinfo32.exe"}},
    {.label = "second entry without the program and the program in the system folder",
     .location = true,
     .systemTool = Tool::File,
     .started = {"<system>\\msinfo32.exe"}},
    {.label = "second entry and the system folder, neither starting",
     .location = true,
     .tool = Tool::File,
     .systemTool = Tool::File,
     .startResult = FALSE,
     .started = {"<folder>\\MSINFO32.EXE", "<system>\\msinfo32.exe"},
     .message = true},
    {.label = "neither entry and a hidden program in the system folder", .systemTool = Tool::Hidden, .message = true},
    {.label = "neither entry and the system folder's program cannot start",
     .systemTool = Tool::File,
     .realStart = true,
     .started = {"<system>\\msinfo32.exe"},
     .message = true},
};

class SystemInformation : public ::testing::TestWithParam<SysInfoCase> {
protected:
    void SetUp() override {
        opener.create({});
        const SysInfoCase& c = GetParam();
        if (c.path) {
            util::UniqueKey k;
            ASSERT_EQ(RegCreateKeyExA(root.key(), kMsinfo, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(), nullptr),
                      ERROR_SUCCESS);
            ASSERT_EQ(
                RegSetValueExA(k.get(), "PATH", 0, c.pathType, c.path->data(), static_cast<DWORD>(c.path->size())),
                ERROR_SUCCESS);
        }
        if (c.location) {
            util::UniqueKey k;
            ASSERT_EQ(RegCreateKeyExA(root.key(), kLocation, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(), nullptr),
                      ERROR_SUCCESS);
            const std::vector<BYTE> folderText = bytesOf(folder.path());
            ASSERT_EQ(
                RegSetValueExA(k.get(), "MSINFO", 0, REG_SZ, folderText.data(), static_cast<DWORD>(folderText.size())),
                ERROR_SUCCESS);
        }
        const std::string tool = folder.path() + "\\MSINFO32.EXE";
        if (c.tool == Tool::Folder) {
            fs::create_directories(tool);
        } else if (c.tool != Tool::None) {
            std::ofstream(tool) << "not really a program";
            const DWORD attributes[] = {0, FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM,
                                        FILE_ATTRIBUTE_READONLY};
            SetFileAttributesA(tool.c_str(), attributes[static_cast<int>(c.tool)]);
        }
        const std::string systemTool = system.path() + "\\msinfo32.exe";
        if (c.systemTool != Tool::None) {
            std::ofstream(systemTool) << "not really a program";
            const DWORD attributes[] = {0, FILE_ATTRIBUTE_NORMAL, FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM,
                                        FILE_ATTRIBUTE_READONLY};
            SetFileAttributesA(systemTool.c_str(), attributes[static_cast<int>(c.systemTool)]);
        }
        rec.out.startResult = c.startResult;
        rec.out.realStart = c.realStart;
    }

    std::string systemFolder() const {
        if (!GetParam().realSystem) return system.path();
        char buffer[MAX_PATH] = {};
        GetSystemDirectoryA(buffer, MAX_PATH);
        return buffer;
    }

    ScratchKey root{"ravlin-about-sysinfo"};
    testing_support::TempFolder folder{"ravlin-about"};
    testing_support::TempFolder system{"ravlin-system"};
    Recording rec;
    ui::Form opener{ui::FormSpec{.caption = "about test opener"}};
};
}  // namespace

TEST_P(SystemInformation, IsFoundThroughTheRegistryAndStartedOrReportedUnavailable) {
    const SysInfoCase& c = GetParam();
    FrmAbout about(opener, root.key(), systemFolder());
    about.Form_Load();
    about.StartSysInfo();

    std::vector<std::string> expected;
    for (std::string s : c.started) {
        if (s.rfind("<folder>", 0) == 0) s = folder.path() + s.substr(8);
        if (s.rfind("<system>", 0) == 0) s = systemFolder() + s.substr(8);
        expected.push_back(s);
    }
    std::vector<std::string> started;
    for (const StartCall& s : rec.out.started) {
        started.push_back(s.application);
        // Quoted, so that the started program sees its own path as one word.
        EXPECT_EQ(s.commandLine, "\"" + s.application + "\"");
        EXPECT_EQ(s.startup.cb, sizeof(STARTUPINFOA));
        EXPECT_EQ(s.startup.dwFlags, static_cast<DWORD>(STARTF_USESHOWWINDOW));
        EXPECT_EQ(s.startup.wShowWindow, SW_SHOWNORMAL);
        EXPECT_FALSE(s.inherit);
        EXPECT_FALSE(s.environment);
    }
    EXPECT_EQ(started, expected);
    if (c.message) {
        ASSERT_EQ(rec.out.messages.size(), 1u);
        EXPECT_EQ(rec.out.messages[0].text, "System Information Is Unavailable At This Time");
        EXPECT_EQ(rec.out.messages[0].caption, "Ravlin");
        EXPECT_EQ(rec.out.messages[0].type, static_cast<UINT>(MB_OK));
        EXPECT_EQ(rec.out.messages[0].owner, about.hwnd());
    } else {
        EXPECT_TRUE(rec.out.messages.empty());
    }
    EXPECT_TRUE(IsWindow(about.hwnd())) << "the About window stays open";
}

INSTANTIATE_TEST_SUITE_P(Paths, SystemInformation, ::testing::ValuesIn(kSysInfoCases),
                         [](const ::testing::TestParamInfo<SysInfoCase>& p) {
                             std::string name;
                             for (const char* s = p.param.label; *s; ++s)
                                 name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
                             return name;
                         });

TEST(SystemInformationButton, ClickAndAccessKeyStartTheLookup) {
    ScratchKey root{"ravlin-about-sysinfo"};
    Recording rec;
    ui::Form opener{ui::FormSpec{.caption = "about test opener"}};
    opener.create({});
    opener.show();
    FrmAbout about(opener, root.key(), "C:\\no-such-system-folder");
    about.open();
    settle();
    click(about.control(FrmAbout::cmdSysInfo).hwnd());
    EXPECT_EQ(rec.out.messages.size(), 1u);

    testing_support::pressAltKey('S');
    EXPECT_EQ(rec.out.messages.size(), 2u);
    EXPECT_TRUE(rec.out.started.empty());
}
