// Help on F1: the program's own help window showing ravlin.hlp from the
// program's folder, one at a time, with the main window working on.
#include "appearance.h"
#include "effects.h"
#include "frm_help.h"
#include "frm_main.h"
#include "monitors.h"
#include "settings.h"
#include "test_support.h"

#include <richedit.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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

namespace fs = std::filesystem;

namespace {

// The test's paths are plain ASCII apart from the folders named in scripts.
std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

// A folder named in Cyrillic and Chinese together, which no ANSI code page
// holds: its name survives only in the wide calls.
constexpr const wchar_t* kScriptFolder = L"ravlin-\x0422\x0435\x0441\x0442-\x6E2C\x8A66";

bool ansiCodePageHolds(const std::wstring& s) {
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_ACP, 0, s.c_str(), -1, nullptr, 0, nullptr, &lost);
    return !lost;
}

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
        picker::closeHelpWindow();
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
    FrmHelp* help = picker::openHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->file(), programFolder() + L"\\ravlin.hlp");
    EXPECT_EQ(help->caption(), "Ravlin Help");
    EXPECT_TRUE(help->visible());
    const std::string text = help->text();
    EXPECT_EQ(text.rfind("Ravlin Help\rContents\r", 0), 0u) << text.substr(0, 80);
    EXPECT_EQ(help->firstVisibleLine(), 0);
    const std::vector<std::string> topics{"What Ravlin does",
                                          "Sampling with F2",
                                          "The loupe and pixel steps",
                                          "Names, contrast and the average",
                                          "The six notations",
                                          "Choosing a colour",
                                          "Recent colours",
                                          "The colour menu",
                                          "Picking from anywhere",
                                          "Several monitors",
                                          "Compact and expanded size",
                                          "Stay On Top",
                                          "Where the options are kept",
                                          "Keys",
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
    FrmHelp* help = picker::openHelpWindow();
    ASSERT_NE(help, nullptr);
    HWND first = help->hwnd();
    EXPECT_EQ(windowsCaptioned("Ravlin Help"), 1);

    SetForegroundWindow(form->hwnd());
    settle();
    pressKey(VK_F1, form->control(FrmMain::Text1).hwnd());
    EXPECT_EQ(windowsCaptioned("Ravlin Help"), 1);
    EXPECT_EQ(picker::openHelpWindow()->hwnd(), first);
    EXPECT_EQ(GetForegroundWindow(), first) << "F1 again brings the open help to the front";
}

TEST_F(Help, ContentsEntriesLeadToTheirTopics) {
    pressKey(VK_F1, form->control(FrmMain::Text1).hwnd());
    FrmHelp* help = picker::openHelpWindow();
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
    const std::wstring file = fs::path(temp.file("ravlin-help-test.hlp")).wstring();
    auto write = [&](const char* words) {
        std::ofstream(fs::path(file), std::ios::binary)
            << "{\\rtf1\\ansi Test Help\\par Contents\\par One\\par\\par One\\par " << words << "\\par}";
    };
    write("first words");
    picker::showHelp(form->hwnd(), file);
    ASSERT_NE(picker::openHelpWindow(), nullptr);
    EXPECT_NE(picker::openHelpWindow()->text().find("first words"), std::string::npos);
    EXPECT_EQ(picker::openHelpWindow()->topics(), std::vector<std::string>{"One"});
    pressKey(VK_ESCAPE, picker::openHelpWindow()->viewer());
    EXPECT_EQ(picker::openHelpWindow(), nullptr);

    write("second words");
    picker::showHelp(form->hwnd(), file);
    ASSERT_NE(picker::openHelpWindow(), nullptr);
    EXPECT_NE(picker::openHelpWindow()->text().find("second words"), std::string::npos);
    picker::closeHelpWindow();
}

TEST_F(Help, AMissingOrUnreadableFileIsNamedAndTheProgramCarriesOn) {
    const testing_support::TempFolder temp("ravlin-help");
    const std::wstring notRtf = fs::path(temp.file("ravlin-help-plain.hlp")).wstring();
    std::ofstream(fs::path(notRtf), std::ios::binary) << "just words";
    const std::wstring missing = programFolder() + L"\\no-such-help.hlp";
    for (const std::wstring& file : {missing, notRtf, fs::path(temp.path() + "\\").wstring()}) {
        SCOPED_TRACE(narrow(file));
        messages.clear();
        picker::showHelp(form->hwnd(), file);
        EXPECT_EQ(picker::openHelpWindow(), nullptr);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].text.find(narrow(file)), std::string::npos);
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
    ASSERT_NE(picker::openHelpWindow(), nullptr);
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
    FrmHelp* help = picker::openHelpWindow();
    ASSERT_NE(help, nullptr);
    form->control(FrmMain::Picture1).setBackColor(0x123456);
    EXPECT_TRUE(testing_support::pumpUntil([&] { return form->currentColor() != 0x123456; }, 3000))
        << "sampling goes on";
    pumpFor(300);  // more ticks, none of which may activate the main window
    EXPECT_EQ(GetActiveWindow(), help->hwnd()) << "a tick never activates the main window";
    EXPECT_EQ(GetFocus(), help->viewer());

    // Once help is gone, the ticks give the text box the focus again.
    pressKey(VK_ESCAPE, help->viewer());
    ASSERT_EQ(picker::openHelpWindow(), nullptr);
    EXPECT_TRUE(testing_support::pumpUntil([&] { return GetFocus() == box; }, 1000));
    EXPECT_EQ(GetActiveWindow(), form->hwnd());
}

// It opens centred on the work area of the main window's monitor.
TEST_F(Help, OpensCentredOnTheMonitorOfTheMainWindow) {
    pressKey(VK_F1, form->control(FrmMain::Text1).hwnd());
    FrmHelp* help = picker::openHelpWindow();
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
    FrmHelp* help = picker::openHelpWindow();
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

// A portable copy unpacked into a folder named in another script than the
// system's code page: the help beside the program still opens.
TEST_F(Help, OpensFromAFolderNamedInAnotherScript) {
    const testing_support::TempFolder temp("ravlin-help");
    const fs::path folder = fs::path(temp.path()) / kScriptFolder;
    ASSERT_FALSE(ansiCodePageHolds(folder.wstring())) << "the test needs a name the code page lacks";
    fs::create_directories(folder);
    fs::copy_file(fs::path(picker::helpFilePath()), folder / L"ravlin.hlp");
    picker::showHelp(form->hwnd(), (folder / L"ravlin.hlp").wstring());
    FrmHelp* help = picker::openHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->file(), (folder / L"ravlin.hlp").wstring());
    EXPECT_EQ(help->text().rfind("Ravlin Help\rContents\r", 0), 0u);
    EXPECT_TRUE(messages.empty());
    picker::closeHelpWindow();
}

TEST(HelpOnly, IsAskedForByExactlyOneArgument) {
    const struct {
        const char* line;
        bool helpOnly;
    } cases[] = {
        {"/help", true},    {"/HELP", true},    {"  /Help\t", true}, {"", false},      {nullptr, false},
        {"/help x", false}, {"/helpme", false}, {"help", false},     {"-help", false}, {"/h", false},
    };
    for (const auto& c : cases) EXPECT_EQ(picker::isHelpOnlyCommand(c.line), c.helpOnly) << (c.line ? c.line : "null");
}

// The Start menu's help shortcut: the help window alone, no main window, and
// the program's message loop ends when it closes.
TEST(HelpOnly, ShowsTheHelpAloneAndEndsTheProgramWithIt) {
    effects::Override seam;
    std::vector<std::string> messages;
    effects::current().messageBox = [&](HWND, LPCSTR text, LPCSTR, UINT) {
        messages.push_back(text);
        return IDOK;
    };
    ASSERT_TRUE(picker::showHelpOnly(picker::helpFilePath()));
    FrmHelp* help = picker::openHelpWindow();
    ASSERT_NE(help, nullptr);
    settle();
    EXPECT_TRUE(help->visible());
    EXPECT_EQ(GetWindow(help->hwnd(), GW_OWNER), nullptr) << "no window behind it";
    EXPECT_EQ(windowsCaptioned("Ravlin"), 0);
    EXPECT_NE(help->text().find("Contents"), std::string::npos);
    // Esc, then the program's own message loop: it ends when help closes.
    // Should it not, a fallback ends it with another code after a while.
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(VK_ESCAPE, 0)) << 16;
    PostMessageA(help->viewer(), WM_KEYDOWN, VK_ESCAPE, 1 | scan);
    PostMessageA(help->viewer(), WM_KEYUP, VK_ESCAPE, 1 | scan | (LPARAM{3} << 30));
    const UINT_PTR fallback = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(7); });
    EXPECT_EQ(ui::run(), 0) << "the message loop ends with the help window";
    KillTimer(nullptr, fallback);
    EXPECT_EQ(picker::openHelpWindow(), nullptr);
    EXPECT_TRUE(messages.empty());
    MSG quit{};

    EXPECT_FALSE(picker::showHelpOnly(L"C:\\no\\such\\ravlin.hlp"));
    EXPECT_EQ(messages.size(), 1u) << "the user is told which file is missing";
    EXPECT_FALSE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(Help, ContentsLinksAreReachedWithTabAndFollowedWithEnter) {
    pressKey(VK_F1, form->control(FrmMain::Text1).hwnd());
    FrmHelp* help = picker::openHelpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_EQ(GetFocus(), help->viewer());
    const int n = static_cast<int>(help->topics().size());
    ASSERT_GT(n, 3);
    EXPECT_EQ(help->selectedLink(), -1);
    // Tab goes down the contents, round; the selected link text is the cue.
    for (int i = 0; i < n + 1; ++i) {
        pressKey(VK_TAB);
        EXPECT_EQ(help->selectedLink(), i % n);
        EXPECT_EQ(GetFocus(), help->viewer()) << "the focus stays on the page";
    }
    // Enter follows the selected one: "Choosing a colour".
    const auto& topics = help->topics();
    const int choosing =
        static_cast<int>(std::find(topics.begin(), topics.end(), "Choosing a colour") - topics.begin());
    ASSERT_LT(choosing, n);
    for (int i = 0; i < choosing; ++i) pressKey(VK_TAB);
    ASSERT_EQ(help->selectedLink(), choosing);
    pressKey(VK_RETURN);
    settle();
    const int first = help->firstVisibleLine();
    EXPECT_GT(first, 10);
    char line[64] = {};
    *reinterpret_cast<WORD*>(line) = sizeof line - 1;
    const auto got =
        SendMessageA(help->viewer(), EM_GETLINE, static_cast<WPARAM>(first), reinterpret_cast<LPARAM>(line));
    EXPECT_EQ(std::string(line, static_cast<size_t>(got)).substr(0, 17), "Choosing a colour");
    // Enter elsewhere on the page changes nothing.
    pressKey(VK_RETURN);
    settle();
    EXPECT_EQ(help->firstVisibleLine(), first);
}

namespace {
// The colour of the text at a character position of the help page.
CHARFORMAT2A formatAt(HWND viewer, LONG at) {
    CHARRANGE keep{};
    SendMessageA(viewer, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&keep));
    CHARRANGE one{at, at + 1};
    SendMessageA(viewer, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one));
    CHARFORMAT2A cf{};
    cf.cbSize = sizeof cf;
    SendMessageA(viewer, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SendMessageA(viewer, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&keep));
    return cf;
}
}  // namespace

TEST_F(Help, InHighContrastTheHelpShowsItsTextInTheSystemsColoursAndFollowsAChange) {
    pressKey(VK_F1, form->control(FrmMain::Text1).hwnd());
    FrmHelp* help = picker::openHelpWindow();
    ASSERT_NE(help, nullptr);
    const std::string text = help->text();
    const size_t topicCount = help->topics().size();
    const auto heading = static_cast<LONG>(text.find("\rChoosing a colour\r", text.find("Choosing a colour") + 1) + 1);
    const auto link = static_cast<LONG>(text.find("Choosing a colour"));
    ASSERT_GT(heading, link);
    // The document's own colours outside high contrast: navy headings.
    CHARFORMAT2A cf = formatAt(help->viewer(), heading);
    EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);
    EXPECT_NE(cf.crTextColor, GetSysColor(COLOR_WINDOWTEXT));

    appearance::Override scheme;
    appearance::current().highContrast = [] { return true; };
    SendMessageA(help->hwnd(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    settle();
    EXPECT_TRUE(formatAt(help->viewer(), heading).dwEffects & CFE_AUTOCOLOR) << "headings in the window text colour";
    EXPECT_TRUE(formatAt(help->viewer(), heading + 3).dwEffects & CFE_AUTOBACKCOLOR);
    cf = formatAt(help->viewer(), link);
    EXPECT_TRUE(cf.dwEffects & CFE_LINK) << "the contents are links still";
    EXPECT_EQ(cf.crTextColor, GetSysColor(COLOR_HOTLIGHT));
    EXPECT_EQ(help->topics().size(), topicCount) << "the same page, read again";

    appearance::current().highContrast = [] { return false; };
    SendMessageA(help->hwnd(), WM_SYSCOLORCHANGE, 0, 0);
    settle();
    EXPECT_FALSE(formatAt(help->viewer(), heading).dwEffects & CFE_AUTOCOLOR) << "back to the document's colours";
}
