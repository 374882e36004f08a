#include "frm_quorrin.h"

#include "effects.h"
#include "resource.h"

namespace urlopen {

namespace {

using ui::Align;
using ui::ControlSpec;
using ui::Kind;

const std::string kInstruction = instructionText(kLinkAddress);

// Tab order decides the creation order.
// One control a row, its properties packed as in a form file.
// clang-format off
const ControlSpec kControls[] = {
    {.kind = Kind::Label, .id = FrmQuorrin::URL, .caption = kLinkAddress, .left = 120, .top = 720,
     .width = 1845, .height = 195, .tabIndex = 0,
     .font = {.face = "MS Sans Serif", .points = 8.25, .underline = true}, .fore = 0x00FF0000,
     .autoSize = true, .link = true},
    {.kind = Kind::Label, .id = FrmQuorrin::Label1, .caption = kInstruction.c_str(), .left = 120, .top = 120,
     .width = 5055, .height = 375, .tabIndex = 1, .wordWrap = true},
    {.kind = Kind::Label, .id = FrmQuorrin::Label2, .caption = kMakerAddress, .left = 960, .top = 2280,
     .width = 4365, .height = 195, .tabIndex = 2, .font = {.face = "MS Sans Serif", .points = 8.25, .bold = true},
     .fore = 0x00800000, .align = Align::Right, .autoSize = true},
    {.kind = Kind::Label, .id = FrmQuorrin::Label3, .caption = kCredit, .left = 2940, .top = 2040, .width = 2355,
     .height = 165, .tabIndex = 3, .font = {.face = "Small Fonts", .points = 6.75}, .align = Align::Right,
     .autoSize = true},
};
// clang-format on

ui::FormSpec formSpec() {
    return ui::FormSpec{.caption = kCaption,
                        .clientWidth = 5370,
                        .clientHeight = 2520,
                        .iconResource = IDI_QUORRIN,
                        .placement = ui::Placement::WindowsDefault};
}

}  // namespace

std::string instructionText(std::string_view address) {
    std::string s = "Click the link below to open the URL \"";
    s += address;
    s += "\" into the Default Internet Browser:";
    return s;
}

FrmQuorrin::FrmQuorrin() : ui::Form(formSpec()) {}

void FrmQuorrin::Form_Load() {
    create(kControls);
    control(URL).onClick = [this] { URL_Click(); };
}

void FrmQuorrin::URL_Click() {
    // The constant, never the caption read back; the folder is fixed so the
    // program's own current directory never reaches the browser.
    effects::current().shellExecute(hwnd(), nullptr, kLinkAddress, nullptr, "c:\\", SW_SHOWNORMAL);
}

}  // namespace urlopen
