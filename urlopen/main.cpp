#include "com_apartment.h"
#include "frm_quorrin.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const util::ComApartment apartment;
    urlopen::FrmQuorrin frmQuorrin;
    frmQuorrin.quitOnDestroy = true;
    return ui::runProgram("quorrin", [&] {
        frmQuorrin.Form_Load();
        frmQuorrin.show();
    });
}
