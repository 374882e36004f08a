// Help on F1: the program's own help window showing ravlin.hlp from the
// program's folder, one at a time, with the main window working on.
#include "effects.h"
#include "frm_help.h"
#include "frm_main.h"
#include "settings.h"
#include "test_support.h"

#include <richedit.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using picker::FrmHelp;
using picker::FrmMain;
using picker::programFolder;
using testing_support::click;
using testing_support::pressKey;
using testing_support::pumpFor;
using testing_support::ScratchKey;
using testing_support::settle;

namespace {

struct CaptionCount {
    const char* caption;
    int n;
};

BOOL CALLBACK countCaptioned(HWND w, LPARAM lp) {
    auto* c = reinterpret_cast<CaptionCount*>(lp);
    char buf[64] = {};
    GetWindowTextA(w, buf, sizeof buf);
    if (IsWindowVisible(w) && lstrcmpA(buf, c->caption) == 0) ++c->n;
    return TRUE;
}

int windowsCaptioned(const char* caption) {
    CaptionCount count{caption, 0};
    EnumWindows(countCaptioned, reinterpret_cast<LPARAM>(&count));
    return count.n;
}

class Help : public ::testing::Test {
protected:
    void SetUp() override {
        effects::current().messageBox = [this](HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
            messages.push_back({owner, text, caption, type});
            return IDOK;
        };
        form = std::make_unique<FrmMain>("ravlin-help-test");
        form->Form_Load();
        form->show();
        form->control(FrmMain::Check1).setValue(true);
        settle();
    }
    void TearDown() override {
        picker::CloseHelpWindow();
        form.reset();
    }

    struct Message {
        HWND owner;
        std::string text, caption;
        UINT type;
    };
    ScratchKey store{"ravlin-help-test"};
    effects::Override seam;
    std::vector<Message> messages;
    std::unique_ptr<FrmMain> form;
};

}  // namespace

TEST_F(Help, F1OpensTheHelpFileBesideTheProgramAtItsContents) {
    pressKey(VK_F1, form->control(FrmMain::Text1).hwnd());
    FrmHelp* help = picker::OpenHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->file(), programFolder() + "\\ravlin.hlp");
    EXPECT_EQ(help->caption(), "Ravlin Help");
    EXPECT_TRUE(help->visible());
    const std::string text = help->text();
    EXPECT_EQ(text.rfind("Ravlin Help\rContents\r", 0), 0u) << text.substr(0, 80);
    EXPECT_EQ(help->firstVisibleLine(), 0);
    const std::vector<std::string> topics{"What Ravlin does",  "Sampling with F2",
                                          "The six notations", "Choosing a colour",
                                          "Several monitors", "Compact and expanded size", "Stay On Top",
                                          "Where the options are kept", "Keys",
                                          "About Ravlin"};
    EXPECT_EQ(help->topics(), topics);
    for (const char* words : {"= &H336699", "=\"#336699\"", "3368601", " 14663231", " 153, 102, 51",
                              "HKEY_CURRENT_USER\\Software\\ravlin\\Options"})
        EXPECT_NE(text.find(words), std::string::npos) << words;
    EXPECT_TRUE(messages.empty());
}

TEST_F(Help, TheHelpButtonOpensItTooAndASecondF1OpensNoSecondWindow) {
    click(form->control(FrmMain::Command2_0).hwnd());
    settle();
    FrmHelp* help = picker::OpenHelpWindow();
    ASSERT_NE(help, nullptr);
    HWND first = help->hwnd();
    EXPECT_EQ(windowsCaptioned("Ravlin Help"), 1);

    SetForegroundWindow(form->hwnd());
    settle();
    pressKey(VK_F1, form->control(FrmMain::Text1).hwnd());
    EXPECT_EQ(windowsCaptioned("Ravlin Help"), 1);
    EXPECT_EQ(picker::OpenHelpWindow()->hwnd(), first);
    EXPECT_EQ(GetForegroundWindow(), first) << "F1 again brings the open help to the front";
}

TEST_F(Help, ContentsEntriesLeadToTheirTopics) {
    pressKey(VK_F1, form->control(FrmMain::Text1).hwnd());
    FrmHelp* help = picker::OpenHelpWindow();
    ASSERT_NE(help, nullptr);
    // A real click on the link text of a contents entry.
    const std::string text = help->text();
    const auto at = text.find("\rChoosing a colour\r");
    ASSERT_NE(at, std::string::npos);
    POINTL p{};
    SendMessageA(help->viewer(), EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), static_cast<LPARAM>(at + 2));
    click(help->viewer(), static_cast<int>(p.x) + 2, static_cast<int>(p.y) + 4);
    settle();
    const int first = help->firstVisibleLine();
    EXPECT_GT(first, 10);
    char line[64] = {};
    *reinterpret_cast<WORD*>(line) = sizeof line - 1;
    const auto n = SendMessageA(help->viewer(), EM_GETLINE, static_cast<WPARAM>(first), reinterpret_cast<LPARAM>(line));
    EXPECT_EQ(std::string(line, static_cast<size_t>(n)).substr(0, 17), "Choosing a colour");
    EXPECT_FALSE(help->showTopic("No such topic"));
}

TEST_F(Help, EscClosesItAndItReadsTheFileAgainOnEveryOpening) {
    const testing_support::TempFolder temp("ravlin-help");
    const std::string file = temp.file("ravlin-help-test.hlp");
    auto write = [&](const char* words) {
        std::ofstream(file, std::ios::binary) << "{\\rtf1\\ansi Test Help\\par Contents\\par One\\par\\par One\\par "
                                              << words << "\\par}";
    };
    write("first words");
    picker::ShowHelp(form->hwnd(), file);
    ASSERT_NE(picker::OpenHelpWindow(), nullptr);
    EXPECT_NE(picker::OpenHelpWindow()->text().find("first words"), std::string::npos);
    EXPECT_EQ(picker::OpenHelpWindow()->topics(), std::vector<std::string>{"One"});
    pressKey(VK_ESCAPE, picker::OpenHelpWindow()->viewer());
    EXPECT_EQ(picker::OpenHelpWindow(), nullptr);

    write("second words");
    picker::ShowHelp(form->hwnd(), file);
    ASSERT_NE(picker::OpenHelpWindow(), nullptr);
    EXPECT_NE(picker::OpenHelpWindow()->text().find("second words"), std::string::npos);
    picker::CloseHelpWindow();
}

TEST_F(Help, AMissingOrUnreadableFileIsNamedAndTheProgramCarriesOn) {
    const testing_support::TempFolder temp("ravlin-help");
    const std::string notRtf = temp.file("ravlin-help-plain.hlp");
    std::ofstream(notRtf, std::ios::binary) << "just words";
    const std::string missing = programFolder() + "\\no-such-help.hlp";
    for (const std::string& file : {missing, notRtf, temp.path() + "\\"}) {
        SCOPED_TRACE(file);
        messages.clear();
        picker::ShowHelp(form->hwnd(), file);
        EXPECT_EQ(picker::OpenHelpWindow(), nullptr);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].text.find(file), std::string::npos);
        EXPECT_EQ(messages[0].caption, "Ravlin");
        EXPECT_EQ(messages[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(messages[0].owner, form->hwnd());
    }
    pressKey(VK_F2, form->control(FrmMain::Text1).hwnd());
    EXPECT_TRUE(form->Timer1().enabled());
    EXPECT_TRUE(form->enabled());
}

TEST_F(Help, TheMainWindowKeepsSamplingWhileHelpIsOpen) {
    pressKey(VK_F2, form->control(FrmMain::Text1).hwnd());
    pressKey(VK_F1, form->control(FrmMain::Text1).hwnd());
    ASSERT_NE(picker::OpenHelpWindow(), nullptr);
    EXPECT_TRUE(form->enabled());
    form->control(FrmMain::Picture1).setBackColor(0x123456);
    EXPECT_TRUE(testing_support::pumpUntil([&] { return form->currentColor() != 0x123456; }, 3000))
        << "ticks go on with the help window open";
    EXPECT_TRUE(form->Timer1().enabled());
}

TEST_F(Help, SamplingLeavesTheKeyboardWithTheHelpWindow) {
    const HWND box = form->control(FrmMain::Text1).hwnd();
    pressKey(VK_F2, box);
    pressKey(VK_F1, box);
    FrmHelp* help = picker::OpenHelpWindow();
    ASSERT_NE(help, nullptr);
    form->control(FrmMain::Picture1).setBackColor(0x123456);
    EXPECT_TRUE(testing_support::pumpUntil([&] { return form->currentColor() != 0x123456; }, 3000)) << "sampling goes on";
    pumpFor(300);  // more ticks, none of which may activate the main window
    EXPECT_EQ(GetActiveWindow(), help->hwnd()) << "a tick never activates the main window";
    EXPECT_EQ(GetFocus(), help->viewer());

    // Once help is gone, the ticks give the text box the focus again.
    pressKey(VK_ESCAPE, help->viewer());
    ASSERT_EQ(picker::OpenHelpWindow(), nullptr);
    EXPECT_TRUE(testing_support::pumpUntil([&] { return GetFocus() == box; }, 1000));
    EXPECT_EQ(GetActiveWindow(), form->hwnd());
}

// It opens centred on the work area of the main window's monitor.
TEST_F(Help, OpensCentredOnTheMonitorOfTheMainWindow) {
    pressKey(VK_F1, form->control(FrmMain::Text1).hwnd());
    FrmHelp* help = picker::OpenHelpWindow();
    ASSERT_NE(help, nullptr);
    RECT r{};
    GetWindowRect(help->hwnd(), &r);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(form->hwnd(), MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT& area = monitor.rcWork;
    ASSERT_LT(r.right - r.left, area.right - area.left) << "the help window must fit to be centred";
    ASSERT_LT(r.bottom - r.top, area.bottom - area.top);
    // Centred: the margins on either side differ by the odd pixel at most.
    const long left = r.left - area.left, right = area.right - r.right;
    const long top = r.top - area.top, bottom = area.bottom - r.bottom;
    EXPECT_LE(std::labs(left - right), 1) << left << " against " << right;
    EXPECT_LE(std::labs(top - bottom), 1) << top << " against " << bottom;
}

// On a monitor of another DPI the help window takes its size there, the text
// fills it and is zoomed by the ratio to the system's DPI, at which the viewer
// measures it; the way back ends where it began, unzoomed.
TEST_F(Help, FollowsTheDpiOfItsMonitor) {
    pressKey(VK_F1, form->control(FrmMain::Text1).hwnd());
    FrmHelp* help = picker::OpenHelpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->showTopic("Keys"));
    settle();
    const auto before = testing_support::layoutOf(help->hwnd());
    CHARRANGE selected{};
    SendMessageA(help->viewer(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&selected));
    const int base = testing_support::harnessDpi();
    for (const int dpi : {testing_support::kHighDpi, base}) {
        SCOPED_TRACE(dpi);
        testing_support::sendDpiChanged(*help, dpi);
        settle();
        RECT client{}, viewer{};
        GetClientRect(help->hwnd(), &client);
        GetClientRect(help->viewer(), &viewer);
        EXPECT_EQ(client.right, testing_support::pixelsAt(6600, dpi));
        EXPECT_EQ(client.bottom, testing_support::pixelsAt(6000, dpi));
        GetWindowRect(help->viewer(), &viewer);
        EXPECT_EQ(viewer.right - viewer.left, client.right);
        EXPECT_EQ(viewer.bottom - viewer.top, client.bottom);
        WPARAM numerator = 99;
        LPARAM denominator = 99;
        SendMessageA(help->viewer(), EM_GETZOOM, reinterpret_cast<WPARAM>(&numerator),
                     reinterpret_cast<LPARAM>(&denominator));
        if (dpi == base) {
            EXPECT_EQ(numerator, 0u);
            EXPECT_EQ(denominator, 0);
        } else {
            EXPECT_EQ(numerator, static_cast<WPARAM>(dpi));
            EXPECT_EQ(denominator, base);
        }
        CHARRANGE now{};
        SendMessageA(help->viewer(), EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&now));
        EXPECT_EQ(now.cpMin, selected.cpMin);
        EXPECT_EQ(now.cpMax, selected.cpMax);
    }
    EXPECT_EQ(testing_support::layoutOf(help->hwnd()), before) << "the round trip drifted";
}
