#include "form1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    tray::Form1 form1;
    form1.quitOnDestroy = true;
    return ui::runProgram("pellock", [&] { form1.Form_Load(); });
}
