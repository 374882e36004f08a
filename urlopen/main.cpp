#include "frm_quorrin.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    urlopen::FrmQuorrin frmQuorrin;
    frmQuorrin.quitOnDestroy = true;
    frmQuorrin.Form_Load();
    frmQuorrin.show();
    return ui::run();
}
