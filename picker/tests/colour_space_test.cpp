// Luminance, contrast and OKLab against values published with the
// definitions, written here by hand.
#include "colour_space.h"

#include <gtest/gtest.h>

namespace colour = picker::colour;

TEST(ColourSpace, ContrastRatiosOfPublishedPairs) {
    const struct {
        COLORREF a, b;
        double ratio;
    } cases[] = {
        {RGB(0, 0, 0), RGB(255, 255, 255), 21.0},
        {RGB(255, 255, 255), RGB(0, 0, 0), 21.0},
        {RGB(0x76, 0x76, 0x76), RGB(255, 255, 255), 4.54},
        {RGB(0x77, 0x77, 0x77), RGB(255, 255, 255), 4.48},
        {RGB(255, 0, 0), RGB(255, 255, 255), 4.00},
        {RGB(0, 0, 255), RGB(255, 255, 255), 8.59},
        {RGB(0x33, 0x66, 0x99), RGB(0x33, 0x66, 0x99), 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.a << " on " << c.b);
        EXPECT_NEAR(colour::contrastRatio(c.a, c.b), c.ratio, 0.005);
    }
    EXPECT_NEAR(colour::relativeLuminance(RGB(255, 255, 255)), 1.0, 1e-12);
    EXPECT_EQ(colour::relativeLuminance(RGB(0, 0, 0)), 0.0);
}

TEST(ColourSpace, OklchOfReferenceColours) {
    // Published OKLCH of the sRGB primaries, secondaries and greys.
    const struct {
        COLORREF c;
        double l, chroma, h;
    } cases[] = {
        {RGB(255, 255, 255), 1.0, 0.0, -1},         {RGB(0, 0, 0), 0.0, 0.0, -1},
        {RGB(128, 128, 128), 0.5999, 0.0, -1},      {RGB(255, 0, 0), 0.6280, 0.2577, 29.23},
        {RGB(0, 255, 0), 0.8664, 0.2948, 142.50},   {RGB(0, 0, 255), 0.4520, 0.3132, 264.05},
        {RGB(255, 255, 0), 0.9680, 0.2110, 109.77}, {RGB(0, 255, 255), 0.9054, 0.1546, 194.77},
        {RGB(255, 0, 255), 0.7017, 0.3225, 328.36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.c);
        const colour::Oklch lch = colour::toOklch(c.c);
        EXPECT_NEAR(lch.l, c.l, 0.0005);
        EXPECT_NEAR(lch.c, c.chroma, 0.0005);
        if (c.h >= 0) {
            EXPECT_NEAR(lch.h, c.h, 0.05);
        }
        EXPECT_GE(lch.h, 0.0);
        EXPECT_LT(lch.h, 360.0);
    }
}

TEST(ColourSpace, DistanceIsEuclideanInOklab) {
    EXPECT_DOUBLE_EQ(colour::distance({0.5, 0.1, 0.1}, {0.5, 0.1, 0.1}), 0.0);
    EXPECT_NEAR(colour::distance({0.0, 0.0, 0.0}, {0.3, 0.4, 0.0}), 0.5, 1e-12);
    EXPECT_NEAR(colour::distance(colour::toOklab(RGB(0, 0, 0)), colour::toOklab(RGB(255, 255, 255))), 1.0, 1e-4);
}
