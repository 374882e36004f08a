#include "frm_quorrin.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    urlopen::FrmQuorrin frmQuorrin;
    frmQuorrin.quitOnDestroy = true;
    return ui::runProgram("quorrin", [&] {
        frmQuorrin.Form_Load();
        frmQuorrin.show();
    });
}
