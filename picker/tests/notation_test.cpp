// Every notation and the number rules of stored texts, as tables.
#include "notation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using picker::FullHex;
using picker::notationText;
using picker::numericValue;
using picker::wholeNumber;

TEST(FullHex, PadsToSixDigitsOrGivesNothing) {
    // clang-format off
    const struct {
        int32_t value;
        const char* expected;
    } cases[] = {
        {0, "000000"},        {5, "000005"},          {255, "0000FF"},        {256, "000100"},
        {0x012345, "012345"}, {0x336699, "336699"},   {0xFF0000, "FF0000"},   {0xFFFFFF, "FFFFFF"},
        {0x1000000, ""},      {-1, ""},               {std::numeric_limits<int32_t>::min(), ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const int32_t before = c.value;
        EXPECT_EQ(FullHex(c.value), c.expected);
        EXPECT_EQ(c.value, before);
    }
}

TEST(Notation, EveryStyleAndColourOfTheTable) {
    const struct {
        const char* style;
        int32_t c;
        // clang-format off
        const char* expected;
    } cases[] = {
        {"0", 255, "= &H0000FF"},        {"0", 0x336699, "= &H336699"},   {"0", 0, "= &H000000"},
        {"0", 0xFFFFFF, "= &HFFFFFF"},   {"0", 0x1000000, "= &H"},
        {"1", 255, "=\"#0000FF\""},      {"1", 0x336699, "=\"#336699\""}, {"1", 0, "=\"#000000\""},
        {"1", 0xFFFFFF, "=\"#FFFFFF\""},
        {"2", 255, "0000FF"},            {"2", 0x336699, "336699"},       {"2", 0, "000000"},
        {"2", 0xFFFFFF, "FFFFFF"},       {"2", 0xFF0000, "FF0000"},       {"2", 0x1000000, ""},
        {"3", 255, "255"},               {"3", 0x336699, "3368601"},      {"3", 0, "0"},
        {"3", 0xFFFFFF, "16777215"},     {"3", -5, "-5"},
        {"4", 255, " 377"},              {"4", 0x336699, " 14663231"},    {"4", 0, " 0"},
        {"4", 0xFFFFFF, " 77777777"},
        {"5", 255, " 255, 0, 0"},        {"5", 0x336699, " 153, 102, 51"}, {"5", 0, " 0, 0, 0"},
        {"5", 0xFFFFFF, " 255, 255, 255"}, {"5", 256, " 0, 1, 0"},        {"5", 0x1000000, " 0, 0, 0"},
        {"6", 255, "FF"},                {"02", 0x336699, "336699"},      {"", 256, "100"},
        {" 2", 0, "0"},                  {"x", 0xFFFFFF, "FFFFFF"},       {"6", -1, "FFFFFFFF"},
        {"6", std::numeric_limits<int32_t>::min(), "80000000"},           {"4", -1, " 37777777777"},
        {"4", 8, " 10"},                 {"6", 0xABCDEF, "ABCDEF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("style '") + c.style + "' colour " + std::to_string(c.c));
        // clang-format on
        EXPECT_EQ(notationText(c.style, c.c), c.expected);
    }
}

TEST(NumericValue, ReadsTheNumberAtTheStart) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"", 0},        {"0", 0},      {"1", 1},
        {"  42", 42},   {"\t7x", 7},   {"5340", 5340},
        {"-120", -120}, {"+3", 3},     {"2.5", 2.5},
        {".5", 0.5},    {"1,5", 1},    {"abc", 0},
        {"1e3", 1000},  {"1e", 1},     {"12abc", 12},
        {"-", 0},       {".", 0},      {"99999999999", 99999999999.0},
        {"25e-1", 2.5}, {"0.1", 0.1},  {"-2.5E+1", -25},
        {"1e-400", 0},  {"007", 7},    {"12345678901234567890", 12345678901234567890.0},
        {"3.9e1", 39},  {"1.e2", 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(numericValue(c.text), c.expected);
    }
    EXPECT_TRUE(std::isinf(numericValue("1e400")));
    EXPECT_LT(numericValue("-1e400"), 0);
    EXPECT_TRUE(std::isinf(numericValue("-1e400")));
}

TEST(WholeNumber, RoundsHalvesToEvenAndRefusesWhatDoesNotFit) {
    EXPECT_EQ(wholeNumber(2.5, 0, 5), 2);
    EXPECT_EQ(wholeNumber(3.5, 0, 5), 4);
    EXPECT_EQ(wholeNumber(-0.4, 0, 5), 0);
    EXPECT_EQ(wholeNumber(5.0, 0, 5), 5);
    EXPECT_EQ(wholeNumber(5.6, 0, 5), std::nullopt);
    EXPECT_EQ(wholeNumber(-1, 0, 5), std::nullopt);
    EXPECT_EQ(wholeNumber(99999999999.0, 0, 1), std::nullopt);
    EXPECT_EQ(wholeNumber(std::numeric_limits<double>::infinity(), 0, 1), std::nullopt);
    EXPECT_EQ(wholeNumber(std::nan(""), 0, 1), std::nullopt);
}
