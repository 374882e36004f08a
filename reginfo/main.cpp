#include "form1.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    ostrel::Form1 form1;
    form1.quitOnDestroy = true;
    return ui::runProgram("ostrel", [&] {
        form1.Form_Load();
        form1.show();
    });
}
