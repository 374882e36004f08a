// The window-free logic of the notification icon: the tooltip field, the
// records byte by byte, the flash table and the decoding table.
#include "tray_fixture.h"
#include "tray_icon.h"

#include <gtest/gtest.h>

#include <string>

using namespace tray;
using tray_test::expectCall;
using tray_test::kLayout;
using tray_test::tipField;

namespace {

std::string filled(const std::string& text, UINT codePage = CP_ACP) {
    char field[64];
    std::memset(field, 'X', sizeof field);
    fillTip(field, text, codePage);
    return std::string(field, sizeof field);
}

HWND fakeWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x00012345)); }
HICON fakeIcon() { return reinterpret_cast<HICON>(static_cast<uintptr_t>(0x0000BEEF)); }

}  // namespace

TEST(TooltipField, TextThenOneNulThenSpaces) {
    const std::string s63(63, 'a');
    const struct {
        std::string text, field;
    } rows[] = {
        {"", std::string(1, '\0') + std::string(63, ' ')},
        {"x", std::string("x") + '\0' + std::string(62, ' ')},
        {"This is the tooltip", tipField("This is the tooltip")},
        {s63, s63 + '\0'},
        {"tab\tand spaces  ", tipField("tab\tand spaces  ")},
        {"\xE9t\xE9", tipField("\xE9t\xE9")},  // bytes of the ANSI code page go through as they are
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(filled(row.text), row.field);
    }
}

TEST(TooltipField, LongerTextsAreCutSoThatTheNulAlwaysFits) {
    for (size_t n : {64u, 65u, 100u, 1000u}) {
        SCOPED_TRACE(n);
        std::string text(n, 'b');
        text[62] = 'e';
        EXPECT_EQ(filled(text), std::string(62, 'b') + "e" + '\0');
    }
}

TEST(TooltipField, ACutNeverSplitsADoubleByteCharacter) {
    constexpr UINT kShiftJis = 932;
    if (!IsValidCodePage(kShiftJis) || !IsDBCSLeadByteEx(kShiftJis, 0x82)) GTEST_SKIP() << "no Shift-JIS here";
    const std::string kana = "\x82\xA0";  // one character, two bytes
    const struct {
        std::string text, kept;
    } rows[] = {
        // 62 single bytes then a character that would end at byte 64: it goes whole.
        {std::string(62, 'a') + kana + "z", std::string(62, 'a')},
        // 61 single bytes then a character ending at byte 63: it stays.
        {std::string(61, 'a') + kana + "zz", std::string(61, 'a') + kana},
        // Characters only: 31 of them fill 62 bytes, the 32nd would not fit.
        {[&] {
             std::string s;
             for (int i = 0; i < 40; ++i) s += kana;
             return s;
         }(),
         [&] {
             std::string s;
             for (int i = 0; i < 31; ++i) s += kana;
             return s;
         }()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kept.size());
        EXPECT_EQ(filled(row.text, kShiftJis), tipField(row.kept));
    }
    // Within the limit the text is never touched, whatever its last byte.
    EXPECT_EQ(filled("ab\x82", kShiftJis), tipField("ab\x82"));
}

TEST(Records, EachCallFillsExactlyItsFields) {
    static_assert(kRecordSize == kLayout.size);
    const std::string tip = tipField("This is the tooltip");
    const struct {
        const char* name;
        NOTIFYICONDATAA record;
        tray_test::Expect expect;
    } rows[] = {
        {"add", addRecord(fakeWindow(), fakeIcon(), "This is the tooltip"),
         {.flags = 7, .callback = 513, .icon = fakeIcon(), .tip = &tip}},
        {"icon", iconRecord(fakeWindow(), fakeIcon()), {.flags = 2, .icon = fakeIcon()}},
        {"tip", tipRecord(fakeWindow(), "This is the tooltip"), {.flags = 4, .tip = &tip}},
        {"delete", deleteRecord(fakeWindow()), {.flags = 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        expectCall(tray_test::capture(NIM_ADD, &row.record), NIM_ADD, fakeWindow(), row.expect);
    }
}

TEST(Flash, FourRows) {
    const struct {
        bool ticked, chosenBefore;
        FlashIcon show;
        bool chosenAfter;
    } rows[] = {
        {true, true, FlashIcon::Gray, false},
        {true, false, FlashIcon::Chosen, true},
        {false, false, FlashIcon::Chosen, true},
        {false, true, FlashIcon::None, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.ticked << row.chosenBefore);
        const FlashStep step = flashStep(row.ticked, row.chosenBefore);
        EXPECT_EQ(step.show, row.show);
        EXPECT_EQ(step.chosenShownAfter, row.chosenAfter);
    }
}

TEST(Notifications, TheMouseMessageDecidesTheAction) {
    const struct {
        LPARAM lParam;
        IconAction action;
    } rows[] = {
        {WM_MOUSEMOVE, IconAction::None},         {WM_LBUTTONDOWN, IconAction::None},
        {WM_LBUTTONUP, IconAction::OpenMenu},     {WM_LBUTTONDBLCLK, IconAction::ShowWindow},
        {WM_RBUTTONDOWN, IconAction::None},       {WM_RBUTTONUP, IconAction::OpenMenu},
        {WM_RBUTTONDBLCLK, IconAction::None},     {WM_MBUTTONDOWN, IconAction::None},
        {WM_MBUTTONUP, IconAction::None},         {WM_CONTEXTMENU, IconAction::None},
        {WM_USER, IconAction::None},              {0, IconAction::None},
        {7710, IconAction::None},                 {MAKELPARAM(12, 9), IconAction::None},
        // Only the low word is the message; the high word is zero from this shell
        // and ignored where another puts something there.
        {MAKELPARAM(WM_LBUTTONUP, 1), IconAction::OpenMenu},
        {MAKELPARAM(WM_LBUTTONDBLCLK, 0xFFFF), IconAction::ShowWindow},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lParam);
        EXPECT_EQ(decodeNotification(row.lParam), row.action);
    }
}
