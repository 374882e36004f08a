// The texts ostrel's labels get from registry values.
#include "../value_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace {

using namespace std::literals;
using ostrel::RegistryValue;

TEST(ValueTextTest, EmptyTextOrSignedDecimal) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const struct {
        RegistryValue value;
        std::string_view text;
    } rows[] = {
        {RegistryValue(), ""sv},
        {RegistryValue::makeText(""), ""sv},
        {RegistryValue::makeText("Windows 95"), "Windows 95"sv},
        {RegistryValue::makeText("4.00.950\0"s), "4.00.950\0"sv},
        {RegistryValue::makeText("a\0b"s), "a\0b"sv},
        {RegistryValue::makeText("-1"), "-1"sv},
        {RegistryValue::makeNumber(0), "0"sv},
        {RegistryValue::makeNumber(950), "950"sv},
        {RegistryValue::makeNumber(-1), "-1"sv},
        {RegistryValue::makeNumber(static_cast<std::int32_t>(0x80000001u)), "-2147483647"sv},
        {RegistryValue::makeNumber(kMin), "-2147483648"sv},
        {RegistryValue::makeNumber(kMax), "2147483647"sv},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.text));
        EXPECT_EQ(row.text, ostrel::valueText(row.value));
    }
}

TEST(ValueTextTest, VisibleTextEndsAtTheFirstNul) {
    const struct {
        std::string_view text;
        std::string_view visible;
    } rows[] = {
        {""sv, ""sv},           {"\0"sv, ""sv},     {"abc"sv, "abc"sv}, {"abc\0"sv, "abc"sv},
        {"abc\0\0"sv, "abc"sv}, {"a\0bc"sv, "a"sv}, {"\0abc"sv, ""sv},  {"caf\xe9"sv, "caf\xe9"sv},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.text)));
        EXPECT_EQ(row.visible, ostrel::visibleText(row.text));
    }
}

}  // namespace
