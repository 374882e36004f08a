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
