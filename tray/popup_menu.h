// pellock's popup menu in one piece: the hidden window Form2 that owns the
// menu and receives its commands, and the call that opens the menu.
#pragma once

#include "ui.h"
#include "win.h"

#include <memory>

namespace tray {

// What the menu's commands ask of the window whose icon opened it; the menu
// knows that window by these alone.
class MenuHost {
public:
    // Open: the window shows again.
    virtual void showFromMenu() = 0;
    // Remove: the window unloads, which ends the program.
    virtual void removeFromMenu() = 0;
    // A menu closed from the keyboard hands the keyboard back to the icon.
    virtual void keyboardBackToIcon() = 0;

protected:
    ~MenuHost() = default;
};

class Form2 : public ui::Form {
public:
    static constexpr const char* kMessage = "Menu functionality is contained in Form2";
    static constexpr const char* kTitle = "pellock";

    explicit Form2(MenuHost& host);

    // Creates the window, hidden, with its menu bar; it is never shown.
    void load();

    void mOpen_Click();
    void mOpt1_Click();
    void mOpt2_Click();
    void mOpt3_Click();
    void GeneralMessage();
    void mRemove_Click();

protected:
    void menuCommand(int id) override;

private:
    MenuHost& host_;
};

// The taskbar's rectangle, where there is one in sight to anchor a menu to.
bool taskbarRect(HWND taskbar, RECT& r);

class PopupMenu {
public:
    explicit PopupMenu(MenuHost& host) : host_(host) {}

    // Opens the menu at the bottom right corner of the taskbar.
    void MyPopupmenu();
    // The same once the taskbar is known; without one in sight (null,
    // hidden, empty, on no monitor) the menu opens at the pointer.
    void popupMenuAt(HWND taskbar);

    // The menu's window, once the menu has been opened.
    Form2* form2() const { return form2_.get(); }

private:
    Form2& menuWindow();

    MenuHost& host_;
    std::unique_ptr<Form2> form2_;
};

}  // namespace tray
