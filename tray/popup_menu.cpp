#include "popup_menu.h"

#include "effects.h"
#include "resource.h"

namespace tray {

namespace {
ui::FormSpec formSpec() {
    return ui::FormSpec{.caption = "Form2",
                        .clientWidth = 2835,
                        .clientHeight = 1875,
                        .menuResource = IDR_FORM2_MENU,
                        .placement = ui::Placement::At,
                        .left = 3495,
                        .top = 4275};
}
}  // namespace

Form2::Form2(MenuHost& host) : ui::Form(formSpec()), host_(host) {}

void Form2::load() { create(std::span<const ui::ControlSpec>{}); }

void Form2::menuCommand(int id) {
    switch (id) {
    case IDM_OPEN:
        mOpen_Click();
        break;
    case IDM_OPT1:
        mOpt1_Click();
        break;
    case IDM_OPT2:
        mOpt2_Click();
        break;
    case IDM_OPT3:
        mOpt3_Click();
        break;
    case IDM_REMOVE:
        mRemove_Click();
        break;
    default:
        break;
    }
}

void Form2::mOpen_Click() { host_.showFromMenu(); }
void Form2::mOpt1_Click() { GeneralMessage(); }
void Form2::mOpt2_Click() { GeneralMessage(); }
void Form2::mOpt3_Click() { GeneralMessage(); }

void Form2::GeneralMessage() { effects::current().messageBox(hwnd(), kMessage, kTitle, MB_OK); }

void Form2::mRemove_Click() { host_.removeFromMenu(); }

Form2& PopupMenu::menuWindow() {
    if (!form2_ || !form2_->created()) {
        form2_ = std::make_unique<Form2>(host_);
        form2_->load();
    }
    return *form2_;
}

void PopupMenu::MyPopupmenu() { popupMenuAt(FindWindowA("Shell_TrayWnd", nullptr)); }

bool taskbarRect(HWND taskbar, RECT& r) {
    r = RECT{};
    // A taskbar window that is hidden, has no size or lies on no monitor
    // (Wine's without a tray host, one moved off every screen) gives no
    // corner anyone could see.
    return taskbar && IsWindowVisible(taskbar) && GetWindowRect(taskbar, &r) && !IsRectEmpty(&r) &&
           MonitorFromRect(&r, MONITOR_DEFAULTTONULL) != nullptr;
}

void PopupMenu::popupMenuAt(HWND taskbar) {
    Form2& owner = menuWindow();
    HMENU popup = GetSubMenu(GetMenu(owner.hwnd()), 0);
    UINT flags = TPM_RIGHTALIGN;
    POINT at{};
    TPMPARAMS beside{};
    beside.cbSize = sizeof beside;
    RECT r{};
    const bool anchored = taskbarRect(taskbar, r);
    if (anchored) {
        // The menu never covers the taskbar: above a bottom one, beside a side one.
        beside.rcExclude = r;
        at = {r.right, r.bottom};
    } else {
        // No taskbar to anchor to (another shell, none yet, or none in
        // sight): where the user is, like any context menu, rather than a
        // corner of nothing.
        GetCursorPos(&at);
        flags |= TPM_BOTTOMALIGN;
    }
    // A notification icon's menu takes the keyboard, and closes on Esc or a
    // click elsewhere, only while its owner is the foreground window; the
    // message after it lets the menu close properly when the user clicks away.
    effects::current().setForegroundWindow(owner.hwnd());
    // The command, if any, is posted to the owner and runs after the menu has
    // closed. The program's end, should it come meanwhile, closes the menu.
    bool closedByKey = false;
    {
        ui::MenuLoopWatch watch;
        effects::current().trackPopupMenuEx(popup, flags, at.x, at.y, owner.hwnd(), anchored ? &beside : nullptr);
        closedByKey = watch.lastWasKey();
    }
    MSG command{};
    const bool chosen = PeekMessageA(&command, owner.hwnd(), WM_COMMAND, WM_COMMAND, PM_NOREMOVE) != FALSE;
    PostMessageA(owner.hwnd(), WM_NULL, 0, 0);
    // A menu dismissed from the keyboard (Esc) hands the keyboard back to its
    // icon, as notification icons do; a chosen command takes it where the
    // command goes (the window, a message box), and a click elsewhere has
    // put it where the user clicked.
    if (closedByKey && !chosen) host_.keyboardBackToIcon();
}

}  // namespace tray
