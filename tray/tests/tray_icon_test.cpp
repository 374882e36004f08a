// The window-free logic of the notification icon: the tooltip field, the
// records byte by byte, the flash table and the decoding table.
#include "tray_icon.h"
#include "tray_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
        {"add",
         addRecord(fakeWindow(), fakeIcon(), "This is the tooltip"),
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

TEST(Notifications, ReleasesClicksAndDoubleClicksDecideTheAction) {
    using enum IconAction;
    struct Step {
        LPARAM report;  // the mouse message, or kWait for the end of the double-click time
        IconAction action;
        bool waitingAfter;
    };
    constexpr LPARAM kWait = -1;
    // clang-format off
    const struct {
        const char* label;
        std::vector<Step> steps;
    } rows[] = {
        {"moves, presses and other messages do nothing",
         {{WM_MOUSEMOVE, None, false}, {WM_LBUTTONDOWN, None, false}, {WM_RBUTTONDOWN, None, false},
          {WM_RBUTTONDBLCLK, None, false}, {WM_MBUTTONDOWN, None, false}, {WM_MBUTTONUP, None, false},
          {WM_CONTEXTMENU, None, false}, {WM_USER, None, false}, {0, None, false}, {7710, None, false},
          {MAKELPARAM(12, 9), None, false}, {kWait, None, false}}},
        {"a left click opens the menu once the double-click time has passed",
         {{WM_LBUTTONDOWN, None, false}, {WM_LBUTTONUP, None, true}, {WM_MOUSEMOVE, None, true},
          {kWait, OpenMenu, false}, {kWait, None, false}}},
        {"a double-click shows the window and opens no menu, its last release included",
         {{WM_LBUTTONDOWN, None, false}, {WM_LBUTTONUP, None, true}, {WM_LBUTTONDBLCLK, ShowWindow, false},
          {WM_LBUTTONUP, None, false}, {kWait, None, false}}},
        {"a click after a double-click is a click again",
         {{WM_LBUTTONDBLCLK, ShowWindow, false}, {WM_LBUTTONUP, None, false}, {WM_LBUTTONDOWN, None, false},
          {WM_LBUTTONUP, None, true}, {kWait, OpenMenu, false}}},
        {"a double-click whose release never comes spoils no later click",
         {{WM_LBUTTONDBLCLK, ShowWindow, false}, {WM_LBUTTONDOWN, None, false}, {WM_LBUTTONUP, None, true}}},
        {"a right release opens the menu at once and ends a waiting click",
         {{WM_RBUTTONUP, OpenMenu, false}, {WM_LBUTTONUP, None, true}, {WM_RBUTTONUP, OpenMenu, false},
          {kWait, None, false}}},
        // Only the low word is the message; the high word is zero from this shell
        // and ignored where another puts something there.
        {"the high word is ignored",
         {{MAKELPARAM(WM_RBUTTONUP, 1), OpenMenu, false}, {MAKELPARAM(WM_LBUTTONUP, 7), None, true},
          {MAKELPARAM(WM_LBUTTONDBLCLK, 0xFFFF), ShowWindow, false}}},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        IconClicks clicks;
        for (size_t i = 0; i < row.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = row.steps[i];
            EXPECT_EQ(step.report == kWait ? clicks.waitOver() : clicks.report(step.report), step.action);
            EXPECT_EQ(clicks.waiting(), step.waitingAfter);
        }
    }
}
