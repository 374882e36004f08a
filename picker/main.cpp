#include "frm_main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    picker::FrmMain frmMain;
    frmMain.quitOnDestroy = true;
    return ui::runProgram("Ravlin", [&] {
        frmMain.Form_Load();
        frmMain.show();
    });
}
