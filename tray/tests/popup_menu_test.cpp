// The popup menu: its hidden owner window, its items, where it opens and what
// its commands do. The menu itself and the message box are recorded.
#include "resource.h"
#include "tray_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tray::Form1;
using tray::Form2;
using tray_test::expectCall;
using tray_test::TrayTest;
using testing_support::settle;

namespace {

// A taskbar of the test's own, for a desktop that has none.
class OwnTaskbar {
public:
    OwnTaskbar() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "Shell_TrayWnd";
        RegisterClassA(&wc);
        wnd_ = CreateWindowExA(WS_EX_TOOLWINDOW, "Shell_TrayWnd", "", WS_POPUP, 10, 700, 600, 30, nullptr, nullptr,
                               wc.hInstance, nullptr);
    }
    ~OwnTaskbar() {
        DestroyWindow(wnd_);
        UnregisterClassA("Shell_TrayWnd", GetModuleHandleA(nullptr));
    }

private:
    HWND wnd_ = nullptr;
};

class PopupMenu : public TrayTest {
protected:
    // Delivers a menu command the way the closing menu does: posted to its owner.
    void choose(int id) {
        PostMessageA(form2Window(), WM_COMMAND, static_cast<WPARAM>(id), 0);
        settle();
    }
    HMENU popupOf(HWND w) { return GetSubMenu(GetMenu(w), 0); }
};

}  // namespace

TEST_F(PopupMenu, TheFirstReleaseCreatesTheHiddenOwnerWhichStaysHidden) {
    start();
    ASSERT_EQ(form->form2(), nullptr);
    notifyFromShell(WM_RBUTTONUP);
    ASSERT_NE(form->form2(), nullptr);
    HWND owner = form2Window();
    ASSERT_TRUE(IsWindow(owner));
    EXPECT_FALSE(IsWindowVisible(owner));
    EXPECT_EQ(testing_support::windowText(owner), "Form2");

    RECT frame{}, client{};
    GetWindowRect(owner, &frame);
    GetClientRect(owner, &client);
    EXPECT_EQ(frame.left, testing_support::screenPixels(3495));
    EXPECT_EQ(frame.top, testing_support::screenPixels(4275));
    EXPECT_EQ(client.right, testing_support::screenPixels(2835));
    EXPECT_EQ(client.bottom, testing_support::screenPixels(1875));
    EXPECT_TRUE(GetWindowLongPtrA(owner, GWL_STYLE) & WS_THICKFRAME);
    EXPECT_EQ(GetWindow(owner, GW_CHILD), nullptr) << "no controls";

    // Later openings, commands and showing the main window reuse it, still hidden.
    notifyFromShell(WM_LBUTTONUP);
    testing_support::pumpUntil([&] { return popups.size() == 2; }, GetDoubleClickTime() + 1000);
    choose(IDM_OPEN);
    choose(IDM_OPT1);
    notifyFromShell(WM_LBUTTONDBLCLK);
    notifyFromShell(WM_RBUTTONUP);
    EXPECT_EQ(form2Window(), owner);
    EXPECT_FALSE(IsWindowVisible(owner));
    EXPECT_EQ(popups.size(), 3u);
}

TEST_F(PopupMenu, TheMenuBarComesFromTheResourcesWithItsItemsInOrder) {
    start();
    form->popupMenuAt(nullptr);
    HWND owner = form2Window();
    HMENU bar = GetMenu(owner);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(GetMenuItemCount(bar), 1);
    char text[64] = {};
    GetMenuStringA(bar, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Popup");

    HMENU popup = GetSubMenu(bar, 0);
    ASSERT_NE(popup, nullptr);
    const struct {
        const char* caption;  // null: a separator
        UINT id;
    } items[] = {
        {"&Open", IDM_OPEN}, {nullptr, 0},         {"Option 1", IDM_OPT1}, {"Option 2", IDM_OPT2},
        {"Option 3", IDM_OPT3}, {nullptr, 0}, {"&Remove", IDM_REMOVE},
    };
    ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(std::size(items)));
    for (UINT pos = 0; pos < std::size(items); ++pos) {
        SCOPED_TRACE(pos);
        MENUITEMINFOA mii{};
        char buf[64] = {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING | MIIM_SUBMENU;
        mii.dwTypeData = buf;
        mii.cch = sizeof buf;
        ASSERT_TRUE(GetMenuItemInfoA(popup, pos, TRUE, &mii));
        EXPECT_EQ(mii.hSubMenu, nullptr);
        if (!items[pos].caption) {
            EXPECT_TRUE(mii.fType & MFT_SEPARATOR);
            continue;
        }
        EXPECT_FALSE(mii.fType & MFT_SEPARATOR);
        EXPECT_STREQ(buf, items[pos].caption) << "no shortcut key either";
        EXPECT_EQ(mii.wID, items[pos].id);
        EXPECT_EQ(mii.fState & (MFS_DISABLED | MFS_GRAYED | MFS_CHECKED), 0u);
    }
}

TEST_F(PopupMenu, OpensAtTheBottomRightCornerOfTheTaskbarAndNeverCoversIt) {
    start();
    std::unique_ptr<OwnTaskbar> own;
    if (!FindWindowA("Shell_TrayWnd", nullptr)) own = std::make_unique<OwnTaskbar>();
    HWND taskbar = FindWindowA("Shell_TrayWnd", nullptr);
    ASSERT_NE(taskbar, nullptr);
    RecordProperty("taskbar", own ? "the test's own" : "the shell's");
    RECT r{};
    GetWindowRect(taskbar, &r);
    for (LPARAM release : {LPARAM{WM_LBUTTONUP}, LPARAM{WM_RBUTTONUP}}) {
        SCOPED_TRACE(release);
        popups.clear();
        notifyFromShell(release);
        testing_support::pumpUntil([&] { return !popups.empty(); }, GetDoubleClickTime() + 1000);
        ASSERT_EQ(popups.size(), 1u);
        const auto& p = popups[0];
        EXPECT_EQ(p.menu, popupOf(form2Window()));
        EXPECT_NE(p.menu, nullptr);
        EXPECT_EQ(p.flags, 8u) << "right-aligned, nothing else";
        EXPECT_EQ(p.x, r.right);
        EXPECT_EQ(p.y, r.bottom);
        EXPECT_EQ(p.owner, form2Window());
        ASSERT_TRUE(p.paramsGiven) << "the taskbar is the rectangle the menu must leave free";
        EXPECT_EQ(p.params.cbSize, sizeof(TPMPARAMS));
        EXPECT_TRUE(EqualRect(&p.params.rcExclude, &r));
    }
    EXPECT_FALSE(form->visible()) << "opening the menu shows no window";
    EXPECT_TRUE(calls.size() == 1u) << "only the start's call";
}

TEST_F(PopupMenu, TheMenuOwnerTakesTheForegroundBeforeTheMenuAndGetsAMessageAfter) {
    start();
    OwnTaskbar own;
    HWND mine = nullptr;
    for (HWND w = FindWindowExA(nullptr, nullptr, "Shell_TrayWnd", nullptr); w;
         w = FindWindowExA(nullptr, w, "Shell_TrayWnd", nullptr))
        if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) mine = w;
    ASSERT_NE(mine, nullptr);
    form->popupMenuAt(mine);
    ASSERT_EQ(popups.size(), 1u);
    // Only the foreground window's menu takes the keys, Esc among them.
    ASSERT_EQ(foregrounds, std::vector<HWND>{form2Window()});
    EXPECT_EQ(popups[0].foregroundCalls, 1u) << "the foreground must be taken before the menu opens";
    EXPECT_FALSE(IsWindowVisible(form2Window()));
    MSG m{};
    EXPECT_TRUE(PeekMessageA(&m, form2Window(), WM_NULL, WM_NULL, PM_REMOVE)) << "no WM_NULL after the menu";
    // Without a taskbar, no menu and nothing taken.
    foregrounds.clear();
    form->popupMenuAt(nullptr);
    EXPECT_TRUE(foregrounds.empty());
}

TEST_F(PopupMenu, WithoutATaskbarNoMenuOpens) {
    start();
    form->popupMenuAt(nullptr);
    EXPECT_TRUE(popups.empty());
    EXPECT_NE(form->form2(), nullptr) << "the owner exists all the same";
    EXPECT_FALSE(IsWindowVisible(form2Window()));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PopupMenu, OpenShowsTheMainWindowAndLeavesItShown) {
    start();
    form->popupMenuAt(nullptr);
    choose(IDM_OPEN);
    EXPECT_TRUE(form->visible());
    choose(IDM_OPEN);
    EXPECT_TRUE(form->visible());
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PopupMenu, TheThreeOptionsShowTheSameMessage) {
    start();
    form->popupMenuAt(nullptr);
    for (int id : {IDM_OPT1, IDM_OPT2, IDM_OPT3}) choose(id);
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.owner, form2Window());
        EXPECT_EQ(box.text, "Menu functionality is contained in Form2");
        EXPECT_EQ(box.caption, "pellock");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK)) << "OK only, no icon";
    }
    EXPECT_FALSE(form->visible());
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PopupMenu, RemoveDeletesTheIconAndEndsLikeUnload) {
    start();
    form->popupMenuAt(nullptr);
    HWND owner = picture();
    calls.clear();
    choose(IDM_REMOVE);
    ASSERT_EQ(calls.size(), 1u);
    expectCall(calls[0], NIM_DELETE, owner, {.flags = 0});
    EXPECT_EQ(exits, std::vector<UINT>{0});
    EXPECT_FALSE(form->created());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PopupMenu, ClosingTheMenuWithoutAChoiceRunsNothing) {
    start();
    form->popupMenuAt(nullptr);
    calls.clear();
    // What a menu closed by Esc or a click elsewhere leaves: no command at all;
    // a command id the menu does not have is ignored as well.
    choose(999);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(exits.empty());
    EXPECT_FALSE(form->visible());
}

// The menu's hidden owner follows a new DPI too, and keeps its menu.
TEST_F(PopupMenu, TheHiddenOwnerFollowsTheDpiOfItsMonitor) {
    start();
    notifyFromShell(WM_RBUTTONUP);
    ASSERT_NE(form->form2(), nullptr);
    const ui::Form& owner = *form->form2();
    const HMENU menu = GetMenu(owner.hwnd());
    const auto before = testing_support::layoutOf(owner.hwnd());
    for (const int dpi : {testing_support::kHighDpi, testing_support::harnessDpi()}) {
        testing_support::sendDpiChanged(owner, dpi);
        settle();
        testing_support::expectLaidOutAt(owner, {}, dpi);
        EXPECT_EQ(GetMenu(owner.hwnd()), menu);
        EXPECT_FALSE(IsWindowVisible(owner.hwnd()));
    }
    EXPECT_EQ(testing_support::layoutOf(owner.hwnd()), before) << "the round trip drifted";
}
