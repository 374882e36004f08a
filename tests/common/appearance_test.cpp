// The colours the layer draws with, in a normal scheme and in high contrast,
// decided without a window.
#include "appearance.h"
#include "control.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace ui;

namespace {

using namespace testing_support::high_contrast;

// Every other system colour is one no table of the layer holds.
COLORREF scheme(int index) { return color(index, RGB(1, 2, 3)); }

}  // namespace

TEST(Appearance, OwnControlsDrawInTheirColoursOrInTheSchemesPairs) {
    appearance::Override saved;
    appearance::current().sysColor = &scheme;
    const COLORREF form = kSystemButtonFace, black = 0, blue = 0xFF0000, navy = 0x800000, white = 0xFFFFFF;
    const struct {
        Kind kind;
        bool link;
        COLORREF fore, back;
        bool highContrast;
        COLORREF text, paper;
    } rows[] = {
        // Outside high contrast: the table's colours, system ones resolved.
        {Kind::Label, false, kDefaultColor, kDefaultColor, false, kText, kFace},
        {Kind::Label, false, black, kDefaultColor, false, black, kFace},
        {Kind::Label, true, blue, kDefaultColor, false, blue, kFace},
        {Kind::Label, false, navy, white, false, navy, white},
        {Kind::PictureBox, false, kDefaultColor, 0x336699, false, kText, 0x336699},
        // High contrast: button text on button face, links hot-tracked.
        {Kind::Label, false, black, kDefaultColor, true, kText, kFace},
        {Kind::Label, false, navy, white, true, kText, kFace},
        {Kind::Label, true, blue, kDefaultColor, true, kHot, kFace},
        {Kind::ImageBox, false, kDefaultColor, white, true, kText, kFace},
        // A picture's own background is its content and stays.
        {Kind::PictureBox, false, kDefaultColor, 0x336699, true, kText, 0x336699},
        {Kind::PictureBox, false, kDefaultColor, kDefaultColor, true, kText, kFace},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(row.kind) << (row.link ? " link" : "")
                                          << (row.highContrast ? " high contrast" : ""));
        const DrawColors c = ownControlColors(row.kind, row.link, row.fore, row.back, form, row.highContrast);
        EXPECT_EQ(c.text, row.text);
        EXPECT_EQ(c.back, row.paper);
    }
    EXPECT_EQ(formBackColor(form, false), kFace);
    EXPECT_EQ(formBackColor(form, true), kFace);
    EXPECT_EQ(lineColor(0x808080, false), 0x808080u);
    EXPECT_EQ(lineColor(kSystemHighlight3D, false), RGB(1, 2, 3));
    EXPECT_EQ(lineColor(0x808080, true), kText);
}

// What the layer answers each native kind's WM_CTLCOLOR* message (the
// system's buttons may then ignore the text colour, as Wine's do, so the
// answer itself is what is checked): the table's colours outside high
// contrast, the scheme's button pair in it; a text box's are left to the
// system in high contrast, as they are without colours of its own.
TEST(Appearance, NativeControlsGetTheirColoursOrTheSchemesPairFromTheForm) {
    appearance::Override saved;
    appearance::current().sysColor = &scheme;
    enum { kEdit = 100, kEditOwn, kCheckOwn, kOption, kButton };
    const COLORREF navy = 0x800000, cream = 0xC0FFFF, swatch = 0x336699;
    // clang-format off
    const ControlSpec controls[] = {
        {.kind = Kind::TextBox, .id = kEdit, .left = 30, .top = 30, .width = 1200, .height = 300},
        {.kind = Kind::TextBox, .id = kEditOwn, .left = 30, .top = 400, .width = 1200, .height = 300,
         .fore = navy, .back = cream},
        {.kind = Kind::CheckBox, .id = kCheckOwn, .caption = "Check", .left = 30, .top = 800, .width = 1200,
         .height = 300, .fore = navy, .back = swatch},
        {.kind = Kind::OptionButton, .id = kOption, .caption = "Option", .left = 30, .top = 1200, .width = 1200,
         .height = 300},
        {.kind = Kind::CommandButton, .id = kButton, .caption = "Button", .left = 1500, .top = 30, .width = 1200,
         .height = 400},
    };
    // clang-format on
    const testing_support::ControlColours system{GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW),
                                                 GetSysColor(COLOR_WINDOW)};
    const testing_support::ControlColours pair{kText, kFace, kFace};
    const struct {
        bool highContrast;
        int id;
        UINT msg;  // what that kind of control sends
        testing_support::ControlColours answer;
    } rows[] = {
        {false, kEdit, WM_CTLCOLOREDIT, system},
        {false, kEditOwn, WM_CTLCOLOREDIT, {navy, cream, cream}},
        {false, kCheckOwn, WM_CTLCOLORSTATIC, {navy, swatch, swatch}},
        {false, kOption, WM_CTLCOLORSTATIC, pair},  // the default pair is the scheme's too
        {false, kButton, WM_CTLCOLORBTN, pair},
        {true, kEdit, WM_CTLCOLOREDIT, system},
        {true, kEditOwn, WM_CTLCOLOREDIT, system},
        {true, kCheckOwn, WM_CTLCOLORSTATIC, pair},
        {true, kOption, WM_CTLCOLORSTATIC, pair},
        {true, kButton, WM_CTLCOLORBTN, pair},
    };
    for (const bool on : {false, true}) {
        appearance::current().highContrast = [on] { return on; };
        Form form{FormSpec{.caption = "Colours", .clientWidth = 3000, .clientHeight = 1600}};
        form.create(controls);
        for (const auto& row : rows) {
            if (row.highContrast != on) continue;
            SCOPED_TRACE(::testing::Message() << "control " << row.id << (on ? " in high contrast" : ""));
            EXPECT_EQ(testing_support::controlColours(form.hwnd(), row.msg, form.control(row.id).hwnd()), row.answer);
        }
    }
}
