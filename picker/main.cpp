#include "com_apartment.h"
#include "frm_help.h"
#include "frm_main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const util::ComApartment apartment;
    // The Start menu's help shortcut: the help alone, ending with it.
    if (picker::isHelpOnlyCommand(commandLine)) return picker::showHelpOnly(picker::helpFilePath()) ? ui::run() : 1;
    picker::FrmMain frmMain;
    frmMain.quitOnDestroy = true;
    return ui::runProgram("Ravlin", [&] {
        frmMain.Form_Load();
        frmMain.show();
    });
}
