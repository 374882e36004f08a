#include "com_apartment.h"
#include "form1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const util::ComApartment apartment;
    tray::Form1 form1;
    form1.quitOnDestroy = true;
    return ui::runProgram("pellock", [&] { form1.Form_Load(); });
}
