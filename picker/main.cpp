#include "frm_main.h"
#include "com_apartment.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const util::ComApartment apartment;
    picker::FrmMain frmMain;
    frmMain.quitOnDestroy = true;
    frmMain.Form_Load();
    frmMain.show();
    return ui::run();
}
