#include "form2.h"

#include "effects.h"
#include "form1.h"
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

Form2::Form2(Form1& main) : ui::Form(formSpec()), main_(main) {}

void Form2::Load() {
    create(std::span<const ui::ControlSpec>{});
    onMenu = [this](int id) { command(id); };
}

void Form2::command(int id) {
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

void Form2::mOpen_Click() { main_.showFromMenu(); }
void Form2::mOpt1_Click() { GeneralMessage(); }
void Form2::mOpt2_Click() { GeneralMessage(); }
void Form2::mOpt3_Click() { GeneralMessage(); }

void Form2::GeneralMessage() { effects::current().messageBox(hwnd(), kMessage, kTitle, MB_OK); }

void Form2::mRemove_Click() { main_.unload(); }

}  // namespace tray
