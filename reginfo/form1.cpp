#include "form1.h"

#include "nt_version.h"
#include "resource.h"
#include "value_text.h"

#include <array>
#include <iterator>
#include <string>
#include <string_view>

namespace ostrel {

namespace {

using ui::ControlSpec;
using ui::Kind;

// No row sets a font or colour: everything takes the form's defaults.
// Owner and organisation are framed (single-line border) so the two facts
// read as fields next to their headings. A fact too long for its label
// ("Windows 10 Enterprise LTSC" in Label3) says that it is cut and shows
// whole as the label's tooltip.
// One control a row, its properties packed as in a form file.
// clang-format off
const ControlSpec kControls[] = {
    {.kind = Kind::Label, .id = Form1::Label1, .left = 3120, .top = 120, .width = 2415, .height = 255,
     .tabIndex = 0, .ellipsis = true, .border = true, .accName = "Name"},
    {.kind = Kind::Label, .id = Form1::Label2, .left = 3120, .top = 720, .width = 2415, .height = 255,
     .tabIndex = 1, .ellipsis = true, .border = true, .accName = "Organization"},
    {.kind = Kind::Label, .id = Form1::Label3, .left = 360, .top = 360, .width = 1215, .height = 255,
     .tabIndex = 2, .ellipsis = true, .accName = "Version"},
    {.kind = Kind::CommandButton, .id = Form1::Command1, .caption = "Get the infos from the system registry !",
     .left = 1920, .top = 1080, .width = 3015, .height = 375, .tabIndex = 3},
    {.kind = Kind::Label, .id = Form1::Label4, .left = 360, .top = 600, .width = 1215, .height = 255,
     .tabIndex = 4, .ellipsis = true, .accName = "Version number"},
    {.kind = Kind::Label, .id = Form1::Label5, .caption = "Name", .left = 1680, .top = 120, .width = 1335,
     .height = 255, .tabIndex = 5},
    {.kind = Kind::Label, .id = Form1::Label6, .caption = "Organization", .left = 1680, .top = 720,
     .width = 1335, .height = 255, .tabIndex = 6},
    {.kind = Kind::Label, .id = Form1::Label7, .caption = Form1::kCredit, .left = 5640, .top = 120,
     .width = 1455, .height = 1335, .tabIndex = 7, .wordWrap = true},
};
// clang-format on

// Which value goes to which label, in the order they are read.
struct Row {
    const char* valueName;
    Form1::Id label;
    const char* prefix;
};

constexpr Row kRows[] = {
    {"RegisteredOwner", Form1::Label1, ""},
    {"RegisteredOrganization", Form1::Label2, ""},
    {"Version", Form1::Label3, ""},
    {"VersionNumber", Form1::Label4, "ver. "},
};

ui::FormSpec formSpec() {
    // The layout is fixed, so the frame is too; the close box ends the program.
    return ui::FormSpec{.caption = "ostrel",
                        .clientWidth = 7185,
                        .clientHeight = 1515,
                        .border = ui::Border::FixedDialog,
                        .minMaxBoxes = false,
                        .iconResource = IDI_OSTREL,
                        .placement = ui::Placement::At,
                        .left = 375,
                        .top = 1440};
}

}  // namespace

Form1::Form1(const RegistryApi& api) : ui::Form(formSpec()), api_(api) {}

void Form1::Form_Load() {
    create(kControls);
    control(Command1).onClick = [this] { Command1_Click(); };
}

void Form1::Command1_Click() {
    bool anyShown = false;
    std::array<std::string, std::size(kRows)> texts;
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        const RegistryValue value = ReadValueAt(kRoot, kKeyPath, kRows[i].valueName, api_);
        const std::string whole = valueText(value);
        const std::string_view shown = visibleText(whole);
        anyShown = anyShown || !shown.empty();
        texts[i] = kRows[i].prefix;
        texts[i] += shown;
    }
    // Only Windows 95, 98 and ME keep these four there; every NT-family
    // Windows keeps the same facts in a key of its own (Wine's prefix stores
    // an empty owner and organisation in the old key, which says nothing).
    if (!anyShown) texts = ntLabelTexts(readNtValues(api_));
    for (std::size_t i = 0; i < std::size(kRows); ++i) control(kRows[i].label).setText(texts[i]);
}

}  // namespace ostrel
