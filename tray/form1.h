// The main window: chooses the notification icon, its tooltip and its
// flashing, and owns the icon from start to end.
#pragma once

#include "popup_menu.h"
#include "tray_icon.h"
#include "ui.h"
#include "win.h"

#include <string>

namespace tray {

class Form1 : public ui::Form, public MenuHost {
public:
    enum Id {
        Label5_0 = 100,            // Label5(0) .. Label5(4): see Label5_1 and on
        Image1_0,                  // Image1(0) .. Image1(3)
        Option1_0 = Image1_0 + 4,  // Option1(0) .. Option1(3)
        chkFlash = Option1_0 + 4,
        Label6,
        txtTip,
        cmdChangeTip,
        Picture1,
        Label5_1,
        Label5_2,
        Image2,
        Label5_3,
        Label5_4,
        cmdClose,
        cmdUnload,
    };
    static constexpr UINT kFlashTimer = 1;
    // Runs out when a left click on the icon has had no double-click.
    static constexpr UINT kClickTimer = 2;
    // Tries again to add an icon the shell did not take, a few times.
    static constexpr UINT kRetryTimer = 3;
    static constexpr UINT kRetryInterval = 2000;
    static constexpr int kRetries = 5;
    static constexpr const char* kCaption = "Dwelk Tray";

    Form1();
    ~Form1() override;

    // Creates the window and adds the icon; the window stays hidden unless
    // the shell refused the icon (no notification area yet, as right after
    // logon, or one too busy to answer in time), for then the window is the
    // only way in, and the add is tried again a few times.
    void Form_Load();

    void Option1_Click(int Index);
    void Image1_Click(int Index);
    void cmdChangeTip_Click();
    void Timer1_Timer();
    void Picture1_MouseDown(const ui::MouseEvent& e);
    void cmdClose_Click();
    void cmdUnload_Click();
    // Deletes the icon and ends the program; the unload always goes ahead.
    void Form_Unload();
    // Whether the shell holds the icon as far as this window knows.
    bool iconAdded() const { return iconAdded_; }

    // Opens the popup menu at the bottom right corner of the taskbar.
    void MyPopupmenu();
    PopupMenu& menu() { return menu_; }

    // What the menu's commands ask of this window.
    void showFromMenu() override;
    void removeFromMenu() override;
    void keyboardBackToIcon() override;

    int CurrentIcon() const { return currentIcon_; }
    bool ChosenIconShown() const { return chosenIconShown_; }
    ui::Timer& Timer1() { return *timer1_; }
    ui::Timer& retryTimer() { return *retryTimer_; }
    HICON iconOf(int index) const;  // the picture of Image1(index)
    HICON grayIcon() const;         // the picture of Image2

protected:
    // The unload always goes ahead.
    bool cancelUnload() override;
    void dpiChanged() override;
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    HWND iconOwner() const { return control(Picture1).hwnd(); }
    void notify(DWORD message, NOTIFYICONDATAA record);
    void setIcon(HICON icon);
    // True when the shell took the icon.
    bool addIcon();
    // Adds the icon; where the shell does not take it, the window shows and
    // the add is tried again.
    void addIconOrShow();
    void retryAdd();
    // The icon goes with the window, however the window goes: exactly once,
    // even where the add seemed to fail (one that timed out may have put it
    // there after all).
    void removeIcon();
    void iconAction(IconAction action);

    short currentIcon_ = 0;
    bool chosenIconShown_ = false;
    ui::Timer* timer1_ = nullptr;
    ui::Timer* clickTimer_ = nullptr;
    ui::Timer* retryTimer_ = nullptr;
    int retriesLeft_ = 0;
    bool iconRemoved_ = false;
    IconClicks clicks_;
    bool iconAdded_ = false;
    // What the shell was last told, to tell a re-created taskbar again.
    HICON shownIcon_ = nullptr;
    bool grayShown_ = false;
    std::string shownTip_;
    UINT taskbarCreated_ = 0;
    PopupMenu menu_{*this};
};

}  // namespace tray
