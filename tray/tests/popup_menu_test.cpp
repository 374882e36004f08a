// The popup menu: its hidden owner window, its items, where it opens and what
// its commands do. The menu itself and the message box are recorded.
#include "resource.h"
#include "tray_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

using testing_support::settle;
using tray::Form1;
using tray::Form2;
using tray_test::expectCall;
using tray_test::TrayTest;

namespace {

// A taskbar of the test's own, for a desktop that has none, hidden unless
// asked to show.
class OwnTaskbar {
public:
    explicit OwnTaskbar(RECT r = {10, 700, 610, 730}, bool visible = false) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "Shell_TrayWnd";
        RegisterClassA(&wc);
        wnd_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, "Shell_TrayWnd", "",
                               WS_POPUP | (visible ? WS_VISIBLE : 0), r.left, r.top, r.right - r.left, r.bottom - r.top,
                               nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~OwnTaskbar() {
        DestroyWindow(wnd_);
        UnregisterClassA("Shell_TrayWnd", GetModuleHandleA(nullptr));
    }
    HWND hwnd() const { return wnd_; }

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
    ASSERT_EQ(form->menu().form2(), nullptr);
    notifyFromShell(WM_RBUTTONUP);
    ASSERT_NE(form->menu().form2(), nullptr);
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
    form->menu().popupMenuAt(nullptr);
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
        {"&Open", IDM_OPEN},    {nullptr, 0}, {"Option 1", IDM_OPT1},  {"Option 2", IDM_OPT2},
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

// A taskbar in sight anchors the menu at its bottom right corner, the menu
// never covering it; one hidden, of no size or on no monitor (Wine's without
// a tray host, one moved off every screen) anchors nothing: the menu opens at
// the pointer, above and left of it, as where there is no taskbar at all.
TEST_F(PopupMenu, OpensAtTheCornerOfATaskbarInSightElseAtThePointer) {
    start();
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    const RECT bottom{0, cy - 40, cx, cy}, left{0, 0, 60, cy};
    const struct {
        const char* what;
        RECT r;
        bool visible, anchored;
    } rows[] = {
        {"along the bottom", bottom, true, true},
        {"along the left", left, true, true},
        {"hidden", bottom, false, false},
        {"of no size", {0, cy, cx, cy}, true, false},
        {"on no monitor", {-20000, -20000, -19000, -19960}, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OwnTaskbar own(row.r, row.visible);
        testing_support::moveCursor(300, 200);
        popups.clear();
        form->menu().popupMenuAt(own.hwnd());
        ASSERT_EQ(popups.size(), 1u);
        const auto& p = popups[0];
        EXPECT_EQ(p.menu, popupOf(form2Window()));
        EXPECT_EQ(p.owner, form2Window());
        if (row.anchored) {
            EXPECT_EQ(p.flags, 8u) << "right-aligned, nothing else";
            EXPECT_EQ(p.x, row.r.right);
            EXPECT_EQ(p.y, row.r.bottom);
            ASSERT_TRUE(p.paramsGiven) << "the taskbar is the rectangle the menu must leave free";
            EXPECT_EQ(p.params.cbSize, sizeof(TPMPARAMS));
            EXPECT_TRUE(EqualRect(&p.params.rcExclude, &row.r));
        } else {
            EXPECT_EQ(p.flags, static_cast<UINT>(TPM_RIGHTALIGN | TPM_BOTTOMALIGN));
            EXPECT_EQ(p.x, 300);
            EXPECT_EQ(p.y, 200);
            EXPECT_FALSE(p.paramsGiven) << "nothing to keep free";
        }
    }
    EXPECT_FALSE(form->visible()) << "opening the menu shows no window";
    EXPECT_EQ(calls.size(), 1u) << "only the start's call";
}

// Both releases open the menu, through the taskbar the shell has here.
TEST_F(PopupMenu, BothReleasesOpenTheMenuWithoutShowingAWindow) {
    start();
    for (LPARAM release : {LPARAM{WM_LBUTTONUP}, LPARAM{WM_RBUTTONUP}}) {
        SCOPED_TRACE(release);
        popups.clear();
        notifyFromShell(release);
        testing_support::pumpUntil([&] { return !popups.empty(); }, GetDoubleClickTime() + 1000);
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0].menu, popupOf(form2Window()));
        EXPECT_NE(popups[0].menu, nullptr);
        EXPECT_EQ(popups[0].owner, form2Window());
    }
    EXPECT_FALSE(form->visible());
    EXPECT_EQ(calls.size(), 1u) << "only the start's call";
}

TEST_F(PopupMenu, TheMenuOwnerTakesTheForegroundBeforeTheMenuAndGetsAMessageAfter) {
    start();
    OwnTaskbar own;
    HWND mine = nullptr;
    for (HWND w = FindWindowExA(nullptr, nullptr, "Shell_TrayWnd", nullptr); w;
         w = FindWindowExA(nullptr, w, "Shell_TrayWnd", nullptr))
        if (GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) mine = w;
    ASSERT_NE(mine, nullptr);
    form->menu().popupMenuAt(mine);
    ASSERT_EQ(popups.size(), 1u);
    // Only the foreground window's menu takes the keys, Esc among them.
    ASSERT_EQ(foregrounds, std::vector<HWND>{form2Window()});
    EXPECT_EQ(popups[0].foregroundCalls, 1u) << "the foreground must be taken before the menu opens";
    EXPECT_FALSE(IsWindowVisible(form2Window()));
    MSG m{};
    EXPECT_TRUE(PeekMessageA(&m, form2Window(), WM_NULL, WM_NULL, PM_REMOVE)) << "no WM_NULL after the menu";
    // Without a taskbar, the same.
    foregrounds.clear();
    form->menu().popupMenuAt(nullptr);
    EXPECT_EQ(foregrounds, std::vector<HWND>{form2Window()});
    EXPECT_TRUE(PeekMessageA(&m, form2Window(), WM_NULL, WM_NULL, PM_REMOVE));
}

// No taskbar window to anchor to (another shell, or none yet): the menu opens
// where the user is, above and left of the pointer as near the notification
// area, never at a corner of nothing.
TEST_F(PopupMenu, WithoutATaskbarTheMenuOpensAtThePointer) {
    start();
    testing_support::moveCursor(300, 200);
    form->menu().popupMenuAt(nullptr);
    ASSERT_EQ(popups.size(), 1u);
    const auto& p = popups[0];
    EXPECT_EQ(p.menu, popupOf(form2Window()));
    EXPECT_EQ(p.flags, static_cast<UINT>(TPM_RIGHTALIGN | TPM_BOTTOMALIGN));
    EXPECT_EQ(p.x, 300);
    EXPECT_EQ(p.y, 200);
    EXPECT_EQ(p.owner, form2Window());
    EXPECT_FALSE(p.paramsGiven) << "nothing to keep free";
    EXPECT_FALSE(IsWindowVisible(form2Window()));
    EXPECT_TRUE(boxes.empty());
}

// A menu dismissed from the keyboard without a choice (Esc) gives the
// keyboard back to its icon (NIM_SETFOCUS), as notification icons do. After
// a chosen command the keyboard goes where the command takes it, and a menu
// dismissed with a click elsewhere leaves it where the user clicked. What the
// menu's own loop saw last, and whether it posted a command, decide.
TEST_F(PopupMenu, OnlyAMenuDismissedFromTheKeyboardGivesTheKeyboardBackToTheIcon) {
    const struct {
        const char* label;
        std::vector<UINT> seen;  // messages in the menu's loop, keys by WM_KEYDOWN
        bool chosen;             // the menu posted a command
        bool focusBack;
    } cases[] = {
        {"Esc", {WM_KEYDOWN}, false, true},
        {"arrows then Enter", {WM_KEYDOWN, WM_KEYDOWN, WM_KEYDOWN}, true, false},
        {"an access key", {WM_KEYDOWN}, true, false},
        {"Alt+F4 and the like", {WM_SYSKEYDOWN}, false, true},
        {"a click on an item", {WM_MOUSEMOVE, WM_LBUTTONDOWN}, true, false},
        {"keys then a click elsewhere", {WM_KEYDOWN, WM_LBUTTONDOWN}, false, false},
        {"a click elsewhere on the frame", {WM_NCLBUTTONDOWN}, false, false},
        {"a click then Esc", {WM_RBUTTONDOWN, WM_KEYDOWN}, false, true},
    };
    start();
    std::vector<UINT> seen;
    bool chosen = false;
    effects::current().trackPopupMenuEx = [&](HMENU, UINT, int, int, HWND owner, LPTPMPARAMS) {
        // The menu loop passes every message it takes through the message filter.
        for (const UINT message : seen) {
            MSG m{owner, message, message == WM_KEYDOWN ? WPARAM{VK_ESCAPE} : 0, 0, GetTickCount(), {}};
            CallMsgFilterA(&m, MSGF_MENU);
        }
        // A chosen item's command is posted to the owner as the menu closes
        // (one the menu has not, so that it runs nothing).
        if (chosen) PostMessageA(owner, WM_COMMAND, 999, 0);
        return TRUE;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        seen = c.seen;
        chosen = c.chosen;
        calls.clear();
        form->menu().popupMenuAt(nullptr);
        if (c.focusBack) {
            ASSERT_EQ(calls.size(), 1u);
            expectCall(calls[0], NIM_SETFOCUS, picture(), {.flags = 0});
        } else {
            EXPECT_TRUE(calls.empty());
        }
        settle();  // the command, if any, runs
    }
    chosen = false;
    // Outside a menu the filter sees nothing of it.
    seen.clear();
    calls.clear();
    MSG key{form2Window(), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    CallMsgFilterA(&key, MSGF_MENU);
    form->menu().popupMenuAt(nullptr);
    EXPECT_TRUE(calls.empty());
}

TEST_F(PopupMenu, OpenShowsTheMainWindowAndLeavesItShown) {
    start();
    form->menu().popupMenuAt(nullptr);
    choose(IDM_OPEN);
    EXPECT_TRUE(form->visible());
    choose(IDM_OPEN);
    EXPECT_TRUE(form->visible());
    EXPECT_TRUE(exits.empty());
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PopupMenu, TheThreeOptionsShowTheSameMessage) {
    start();
    form->menu().popupMenuAt(nullptr);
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
    form->menu().popupMenuAt(nullptr);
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
    form->menu().popupMenuAt(nullptr);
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
    ASSERT_NE(form->menu().form2(), nullptr);
    const ui::Form& owner = *form->menu().form2();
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

// The program ends whenever its main window goes, or WM_QUIT comes, while the
// menu is open: the menu's own loop would take the quit and drop it, and the
// program would run on with no window and no icon. Here the system's real
// menu opens, from the picture box's handler as a release over the icon
// opens it, and a thread timer acts while it is open.
namespace {

std::function<void()> g_whileMenuOpen;
bool g_menuWasShowing = false;
bool g_guardFired = false;

void CALLBACK actWhileMenuOpen(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_menuWasShowing = FindWindowA("#32768", nullptr) != nullptr;
    if (auto act = std::exchange(g_whileMenuOpen, nullptr)) act();
}

// Only where the fix is missing: closes the menu and ends the loop with a
// code of its own, so that the test fails instead of waiting for good.
void CALLBACK guard(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    g_guardFired = true;
    EndMenu();
    PostQuitMessage(99);
}

}  // namespace

TEST_F(PopupMenu, TheProgramEndsWhenItsMainWindowGoesOrItIsToldToQuitWhileTheMenuIsOpen) {
    OwnTaskbar own;
    const struct {
        const char* what;
        std::function<void(Form1&)> act;
        int exitCode;
        bool iconDeleted;
    } rows[] = {
        {"the hidden owner closed", [](Form1& f) { PostMessageA(GetWindow(f.hwnd(), GW_OWNER), WM_CLOSE, 0, 0); }, 0,
         true},
        {"WM_DESTROY sent to the main window", [](Form1& f) { SendMessageA(f.hwnd(), WM_DESTROY, 0, 0); }, 0, true},
        {"WM_QUIT posted", [](Form1&) { PostQuitMessage(3); }, 3, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        start();
        form->quitOnDestroy = true;
        calls.clear();
        g_menuWasShowing = g_guardFired = false;
        int menus = 0;
        effects::current().trackPopupMenuEx = [&](HMENU m, UINT f, int x, int y, HWND o, LPTPMPARAMS p) {
            ++menus;
            g_whileMenuOpen = [&] { row.act(*form); };
            const UINT_PTR act = SetTimer(nullptr, 0, 200, actWhileMenuOpen);
            const UINT_PTR stop = SetTimer(nullptr, 0, 10000, guard);
            const BOOL chosen = TrackPopupMenuEx(m, f, x, y, o, p);
            KillTimer(nullptr, act);
            KillTimer(nullptr, stop);
            return chosen;
        };
        PostMessageA(picture(), tray::kCallbackMessage, tray::kIconId, WM_RBUTTONUP);
        // The program's own loop, which must come to its end.
        const int code = ui::run();
        EXPECT_EQ(menus, 1);
        EXPECT_TRUE(g_menuWasShowing) << "the menu was not open when the program was told to end";
        EXPECT_FALSE(g_guardFired) << "the menu stayed open";
        EXPECT_EQ(code, row.exitCode);
        const bool deleted = std::any_of(calls.begin(), calls.end(),
                                         [](const auto& c) { return c.message == static_cast<DWORD>(NIM_DELETE); });
        EXPECT_EQ(deleted, row.iconDeleted);
        EXPECT_EQ(FindWindowA("#32768", nullptr) && IsWindowVisible(FindWindowA("#32768", nullptr)), FALSE)
            << "the menu is closed";
        form.reset();
        settle();
    }
}

// A window destroyed under the handler of one of its controls: the handler
// returns into a control that still exists, only without a window.
TEST_F(PopupMenu, AControlWhoseFormIsDestroyedUnderItsHandlerLivesOnWithoutAWindow) {
    start();
    ui::Control& pictureBox = form->control(Form1::Picture1);
    HWND before = pictureBox.hwnd();
    HWND seenAfter = before;
    bool ran = false;
    pictureBox.onMouseDown = [&](const ui::MouseEvent&) {
        DestroyWindow(form->hwnd());
        seenAfter = pictureBox.hwnd();
        ran = true;
    };
    PostMessageA(before, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    settle();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(IsWindow(before));
    EXPECT_EQ(seenAfter, nullptr);
    EXPECT_FALSE(form->created());
}
