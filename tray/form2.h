// The hidden window that owns the popup menu and receives its commands.
#pragma once

#include "ui.h"
#include "win.h"

namespace tray {

class Form1;

class Form2 : public ui::Form {
public:
    static constexpr const char* kMessage = "Menu functionality is contained in Form2";
    static constexpr const char* kTitle = "pellock";

    explicit Form2(Form1& main);

    // Creates the window, hidden, with its menu bar; it is never shown.
    void Load();

    void mOpen_Click();
    void mOpt1_Click();
    void mOpt2_Click();
    void mOpt3_Click();
    void GeneralMessage();
    void mRemove_Click();

private:
    void command(int id);
    Form1& main_;
};

}  // namespace tray
