// The URL launcher's window under Wine: real windows, fonts and clicks; only
// the shell's open is recorded instead of happening.
#include "frm_quorrin.h"
#include "effects.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <vector>

using testing_support::click;
using testing_support::settle;
using urlopen::FrmQuorrin;
using urlopen::kCredit;
using urlopen::kLinkAddress;
using urlopen::kMakerAddress;

namespace {

// One call to the shell, with the texts copied while they were alive.
struct ShellCall {
    HWND wnd = nullptr;
    bool operationNull = false;
    std::string file;
    bool fileNull = false;
    bool parametersNull = false;
    std::string directory;
    bool directoryNull = false;
    INT show = -1;
};

std::string copy(LPCSTR s) { return s ? s : ""; }

int CALLBACK noteFound(const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool installed(const char* face) {
    util::WindowDC dc = util::WindowDC::ofClient(nullptr);
    LOGFONTA want{};
    want.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(want.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExA(dc.get(), &want, noteFound, reinterpret_cast<LPARAM>(&found), 0);
    return found;
}

class QuorrinWindow;
void expectLabelsPlaced(QuorrinWindow& t, int dpi);

class QuorrinWindow : public ::testing::Test {
protected:
    friend void expectLabelsPlaced(QuorrinWindow& t, int dpi);
    void SetUp() override {
        effects::current().shellExecute = [this](HWND w, LPCSTR op, LPCSTR file, LPCSTR params, LPCSTR dir, INT show) {
            calls.push_back(
                {w, op == nullptr, copy(file), file == nullptr, params == nullptr, copy(dir), dir == nullptr, show});
            return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(42));  // what a successful open returns
        };
    }

    FrmQuorrin& start() {
        form = std::make_unique<FrmQuorrin>();
        form->Form_Load();
        form->show();
        settle();
        return *form;
    }

    HWND label(int id) { return form->control(id).hwnd(); }

    // A control's rectangle in the form's client pixels.
    RECT placed(int id) {
        RECT r{};
        GetWindowRect(label(id), &r);
        MapWindowPoints(nullptr, form->hwnd(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    // What one line of a label's text measures in its own font.
    SIZE textExtent(int id) {
        util::WindowDC dc = util::WindowDC::ofClient(label(id));
        util::SelectObjectScope sel(dc.get(), form->control(id).font());
        const std::string t = form->control(id).text();
        SIZE size{};
        GetTextExtentPoint32A(dc.get(), t.c_str(), static_cast<int>(t.size()), &size);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc.get(), &tm);
        size.cy = tm.tmHeight;
        return size;
    }

    void expectOneOpen(const ShellCall& c, std::source_location where = std::source_location::current()) {
        UTIL_TRACE_CALLER(where);
        EXPECT_EQ(c.wnd, form->hwnd());
        EXPECT_TRUE(c.operationNull);
        EXPECT_FALSE(c.fileNull);
        EXPECT_EQ(c.file, "https://www.example.org/");
        EXPECT_TRUE(c.parametersNull);
        EXPECT_FALSE(c.directoryNull);
        EXPECT_EQ(c.directory, "c:\\");
        EXPECT_EQ(c.show, SW_SHOWNORMAL);
        EXPECT_EQ(c.show, 1);
    }

    effects::Override seam;
    std::vector<ShellCall> calls;
    std::unique_ptr<FrmQuorrin> form;
};

// Restores the process's current directory however the test ends.
class CurrentDirectory {
public:
    CurrentDirectory() { GetCurrentDirectoryA(sizeof saved_, saved_); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;
    ~CurrentDirectory() { SetCurrentDirectoryA(saved_); }

private:
    char saved_[MAX_PATH] = {};
};

}  // namespace

TEST(InstructionText, QuotesTheAddressBetweenItsTwoHalves) {
    const struct {
        const char* address;
        const char* expected;
    } rows[] = {
        {"https://www.example.org/",
         "Click the link below to open the URL \"https://www.example.org/\" into the Default Internet Browser:"},
        {"", "Click the link below to open the URL \"\" into the Default Internet Browser:"},
        {"http://a.test/?q=\"x\"",
         "Click the link below to open the URL \"http://a.test/?q=\"x\"\" into the "
         "Default Internet Browser:"},
    };
    for (const auto& row : rows) EXPECT_EQ(urlopen::instructionText(row.address), row.expected);
}

TEST_F(QuorrinWindow, ShowsItsCaptionIconAndClientSize) {
    start();
    EXPECT_EQ(form->caption(), "Open a URL into the Default Internet Browser");
    EXPECT_TRUE(form->visible());
    RECT client{};
    GetClientRect(form->hwnd(), &client);
    EXPECT_EQ(client.right, testing_support::screenPixels(5370));
    EXPECT_EQ(client.bottom, testing_support::screenPixels(2520));

    for (WPARAM which : {WPARAM{ICON_BIG}, WPARAM{ICON_SMALL}}) {
        SCOPED_TRACE(which);
        auto icon = reinterpret_cast<HICON>(SendMessageA(form->hwnd(), WM_GETICON, which, 0));
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm{};
        GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, GetSystemMetrics(which == ICON_BIG ? SM_CXICON : SM_CXSMICON));
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
    }

    // Where Windows puts a new window: on the screen, not at a stored place.
    RECT frame{};
    GetWindowRect(form->hwnd(), &frame);
    EXPECT_GE(frame.left, 0);
    EXPECT_GE(frame.top, 0);
    EXPECT_LE(frame.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(frame.bottom, GetSystemMetrics(SM_CYSCREEN));
}

namespace {
// Each label at its twips at the given DPI: fixed ones as the table says,
// sized ones at their text's size, keeping their left or their right edge;
// the link's text there, with room for its focus cue round it.
void expectLabelsPlaced(QuorrinWindow& t, int dpi) {
    SCOPED_TRACE(::testing::Message() << "at " << dpi << " dpi");
    enum class Fit { Fixed, KeepLeft, KeepRight };
    const struct {
        int id, left, top, width, height;
        Fit fit;
    } rows[] = {
        {FrmQuorrin::URL, 120, 720, 1845, 195, Fit::KeepLeft},
        {FrmQuorrin::Label1, 120, 120, 5055, 375, Fit::Fixed},
        {FrmQuorrin::Label2, 960, 2280, 4365, 195, Fit::KeepRight},
        {FrmQuorrin::Label3, 2940, 2040, 2355, 165, Fit::KeepRight},
    };
    RECT client{};
    GetClientRect(t.form->hwnd(), &client);
    EXPECT_EQ(client.right, testing_support::pixelsAt(5370, dpi));
    EXPECT_EQ(client.bottom, testing_support::pixelsAt(2520, dpi));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        RECT r = t.placed(row.id);
        const int m = t.form->control(row.id).focusMargin();
        InflateRect(&r, -m, -m);
        EXPECT_EQ(r.top, testing_support::pixelsAt(row.top, dpi));
        if (row.fit == Fit::Fixed) {
            EXPECT_EQ(r.left, testing_support::pixelsAt(row.left, dpi));
            EXPECT_EQ(r.right - r.left, testing_support::pixelsAt(row.width, dpi));
            EXPECT_EQ(r.bottom - r.top, testing_support::pixelsAt(row.height, dpi));
        } else {
            const SIZE text = t.textExtent(row.id);
            EXPECT_EQ(r.right - r.left, text.cx);
            EXPECT_EQ(r.bottom - r.top, text.cy);
            if (row.fit == Fit::KeepLeft)
                EXPECT_EQ(r.left, testing_support::pixelsAt(row.left, dpi));
            else
                EXPECT_EQ(r.right, testing_support::pixelsAt(row.left + row.width, dpi));
        }
        EXPECT_GE(r.left - m, 0);
        EXPECT_LE(r.right + m, client.right);
        EXPECT_LE(r.bottom + m, client.bottom);
    }
    EXPECT_GT(t.form->control(FrmQuorrin::URL).focusMargin(), 0);
}
}  // namespace

TEST_F(QuorrinWindow, LabelsSitAtTheirTwipsGeometry) {
    start();
    expectLabelsPlaced(*this, form->dpi());
}

// On a monitor of another DPI the labels are laid out again, the sized ones
// measured in fonts made for that DPI and still flush with their edge; the
// link keeps the focus, and the way back ends where it began.
TEST_F(QuorrinWindow, FollowsTheDpiOfItsMonitor) {
    start();
    const auto before = testing_support::layoutOf(form->hwnd());
    for (const int dpi : {testing_support::kHighDpi, testing_support::harnessDpi()}) {
        testing_support::sendDpiChanged(*form, dpi);
        settle();
        EXPECT_EQ(form->dpi(), dpi);
        expectLabelsPlaced(*this, dpi);
        LOGFONTA lf{};
        GetObjectA(form->control(FrmQuorrin::Label3).font(), sizeof lf, &lf);
        EXPECT_EQ(lf.lfHeight, -std::lround(6.75 * dpi / 72));
        EXPECT_EQ(GetFocus(), form->control(FrmQuorrin::URL).hwnd());
    }
    EXPECT_EQ(testing_support::layoutOf(form->hwnd()), before) << "the round trip drifted";
}

TEST_F(QuorrinWindow, LabelsShowTheirTextsInTheirFontsAndColours) {
    start();
    const struct {
        int id;
        std::string text;
        const char* face;
        double points;
        bool bold, underline;
        COLORREF fore;
        ui::Align align;
    } rows[] = {
        {FrmQuorrin::URL, "https://www.example.org/", "MS Sans Serif", 8.25, false, true, 0x00FF0000, ui::Align::Left},
        {FrmQuorrin::Label1, urlopen::instructionText("https://www.example.org/"), "MS Sans Serif", 8.25, false, false,
         ui::kDefaultColor, ui::Align::Left},
        {FrmQuorrin::Label2, "https://www.example.com/utilities/", "MS Sans Serif", 8.25, true, false, 0x00800000,
         ui::Align::Right},
        {FrmQuorrin::Label3, "Made by the Utilities Project", "Small Fonts", 6.75, false, false, ui::kDefaultColor,
         ui::Align::Right},
    };
    const int dpi = static_cast<int>(std::lround(1440.0 / ui::twipsPerPixelY()));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const ui::Control& c = form->control(row.id);
        EXPECT_EQ(c.text(), row.text);
        EXPECT_EQ(c.foreColor(), row.fore);
        EXPECT_EQ(c.spec().align, row.align);
        LOGFONTA lf{};
        ASSERT_TRUE(GetObjectA(c.font(), sizeof lf, &lf));
        EXPECT_STREQ(lf.lfFaceName, row.face);
        EXPECT_EQ(lf.lfHeight, -std::lround(row.points * dpi / 72.0));
        EXPECT_EQ(lf.lfWeight, row.bold ? FW_BOLD : FW_NORMAL);
        EXPECT_EQ(lf.lfUnderline != 0, row.underline);
    }
}

TEST_F(QuorrinWindow, LabelsGetTheRealFacesNotStandIns) {
    start();
    for (int id : {FrmQuorrin::URL, FrmQuorrin::Label1, FrmQuorrin::Label2, FrmQuorrin::Label3}) {
        const ui::Control& c = form->control(id);
        LOGFONTA lf{};
        ASSERT_TRUE(GetObjectA(c.font(), sizeof lf, &lf));
        if (!installed(lf.lfFaceName))
            GTEST_SKIP() << "this Wine prefix has no \"" << lf.lfFaceName
                         << "\" (Wine skips its bitmap-only .ttf copies; the .fon files must be in "
                            "windows\\Fonts)";
        SCOPED_TRACE(id);
        util::WindowDC dc = util::WindowDC::ofClient(c.hwnd());
        util::SelectObjectScope sel(dc.get(), c.font());
        char face[LF_FACESIZE] = {};
        GetTextFaceA(dc.get(), sizeof face, face);
        EXPECT_STREQ(face, lf.lfFaceName);
    }
}

TEST_F(QuorrinWindow, InstructionWrapsInsideItsLabel) {
    start();
    const ui::Control& c = form->control(FrmQuorrin::Label1);
    const RECT placedRect = placed(FrmQuorrin::Label1);
    util::WindowDC dc = util::WindowDC::ofClient(c.hwnd());
    util::SelectObjectScope sel(dc.get(), c.font());
    TEXTMETRICA tm{};
    GetTextMetricsA(dc.get(), &tm);
    const std::string t = c.text();
    RECT r{0, 0, placedRect.right - placedRect.left, 0};
    DrawTextA(dc.get(), t.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_EQ(r.bottom / tm.tmHeight, 2) << "the text takes two lines";
    EXPECT_LE(r.right, placedRect.right - placedRect.left);
    // The last line starts inside the label, so it shows.
    EXPECT_LT(tm.tmHeight, placedRect.bottom - placedRect.top);
}

TEST_F(QuorrinWindow, LabelsAreStackedInTabOrder) {
    start();
    std::vector<HWND> order;
    for (HWND w = GetWindow(form->hwnd(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) order.push_back(w);
    const std::vector<HWND> expected = {label(FrmQuorrin::URL), label(FrmQuorrin::Label1), label(FrmQuorrin::Label2),
                                        label(FrmQuorrin::Label3)};
    EXPECT_EQ(order, expected);
}

TEST_F(QuorrinWindow, LabelsAreDrawnInTheirColoursAndOnlyTheLinkUnderlined) {
    start();
    RedrawWindow(form->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    settle();
    const COLORREF text = GetSysColor(COLOR_BTNTEXT);
    const struct {
        int id;
        COLORREF ink;
        bool underlined;
    } rows[] = {
        {FrmQuorrin::URL, 0x00FF0000, true},
        {FrmQuorrin::Label1, text, false},
        {FrmQuorrin::Label2, 0x00800000, false},
        {FrmQuorrin::Label3, text, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const HWND wnd = label(row.id);
        RECT rc{};
        GetClientRect(wnd, &rc);
        util::WindowDC dc = util::WindowDC::ofClient(wnd);
        int ink = 0, longestRun = 0;
        for (int y = 0; y < rc.bottom; ++y) {
            int run = 0;
            for (int x = 0; x < rc.right; ++x) {
                if (GetPixel(dc.get(), x, y) == row.ink) {
                    ++ink;
                    longestRun = std::max(longestRun, ++run);
                } else {
                    run = 0;
                }
            }
        }
        EXPECT_GT(ink, 0) << "the text shows in its colour";
        if (row.underlined)
            EXPECT_GE(longestRun, rc.right * 9 / 10) << "one row is the underline";
        else
            EXPECT_LT(longestRun, rc.right / 2);
    }
}

TEST_F(QuorrinWindow, ClickingTheLinkHandsTheAddressToTheShell) {
    start();
    click(label(FrmQuorrin::URL));
    ASSERT_EQ(calls.size(), 1u);
    expectOneOpen(calls[0]);
    EXPECT_TRUE(form->visible()) << "the window stays as it was";
}

TEST_F(QuorrinWindow, EachClickOpensTheAddressOnce) {
    start();
    for (size_t n = 1; n <= 3; ++n) {
        click(label(FrmQuorrin::URL));
        ASSERT_EQ(calls.size(), n);
        expectOneOpen(calls.back());
    }
}

TEST_F(QuorrinWindow, TheLinkIsTheKeyboardsStopAndEnterOrSpaceOpenItOncePerPress) {
    start();
    const HWND link = label(FrmQuorrin::URL);
    EXPECT_TRUE(GetWindowLongPtrA(link, GWL_STYLE) & WS_TABSTOP);
    EXPECT_EQ(GetFocus(), link) << "the only thing to do has the focus";
    testing_support::pressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), link) << "and keeps it: nothing else takes the keyboard";
    EXPECT_TRUE(calls.empty());

    const LPARAM repeat = 1 | (static_cast<LPARAM>(MapVirtualKeyA(VK_SPACE, 0)) << 16) | (LPARAM{1} << 30);
    for (int vk : {VK_RETURN, VK_SPACE}) {
        SCOPED_TRACE(vk);
        calls.clear();
        PostMessageA(link, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
        PostMessageA(link, WM_KEYDOWN, static_cast<WPARAM>(vk), repeat);  // held down: repeats
        PostMessageA(link, WM_KEYUP, static_cast<WPARAM>(vk), repeat | (LPARAM{1} << 31));
        settle();
        ASSERT_EQ(calls.size(), 1u);
        expectOneOpen(calls[0]);
    }
    // Other keys open nothing.
    calls.clear();
    for (int vk : {int{'A'}, VK_DOWN, VK_ESCAPE}) testing_support::pressKey(vk, link);
    EXPECT_TRUE(calls.empty());
}

TEST_F(QuorrinWindow, TheFocusedLinkShowsAFocusRectangleClearOfItsText) {
    start();
    const HWND link = label(FrmQuorrin::URL);
    RECT r{};
    GetClientRect(link, &r);
    auto grab = [&] {
        RedrawWindow(link, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
        settle();
        util::WindowDC dc = util::WindowDC::ofClient(link);
        std::vector<COLORREF> pixels;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x) pixels.push_back(GetPixel(dc.get(), x, y));
        return pixels;
    };
    ASSERT_EQ(GetFocus(), link);
    const auto focused = grab();
    SetFocus(nullptr);
    const auto unfocused = grab();
    const auto at = [&r](const std::vector<COLORREF>& shot, int x, int y) {
        return shot[static_cast<size_t>(y) * static_cast<size_t>(r.right) + static_cast<size_t>(x)];
    };
    // The text's ink, underline included, as the link shows without focus.
    RECT ink{r.right, r.bottom, -1, -1};
    const COLORREF paper = unfocused[0];
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            if (at(unfocused, x, y) != paper) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
    ASSERT_LT(ink.left, ink.right) << "the link shows its text";
    int cue = 0, overText = 0;
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            if (at(focused, x, y) != at(unfocused, x, y)) {
                ++cue;
                if (PtInRect(&ink, POINT{x, y})) ++overText;
            }
    EXPECT_GT(cue, r.right) << "the focused link shows a cue round it";
    EXPECT_EQ(overText, 0) << "the cue covers none of the text";
}

TEST_F(QuorrinWindow, AFailedOpenChangesNothing) {
    start();
    effects::current().shellExecute = [this](HWND w, LPCSTR, LPCSTR file, LPCSTR, LPCSTR, INT) {
        ShellCall c;
        c.wnd = w;
        c.file = copy(file);
        calls.push_back(c);
        return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_NOASSOC));
    };
    click(label(FrmQuorrin::URL));
    click(label(FrmQuorrin::URL));
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(form->visible());
    EXPECT_TRUE(form->enabled());
    EXPECT_EQ(GetWindow(form->hwnd(), GW_ENABLEDPOPUP), nullptr) << "nothing is reported";
}

TEST_F(QuorrinWindow, TheWorkingDirectoryIsFixedWhateverTheCurrentOne) {
    start();
    CurrentDirectory restore;
    char temp[MAX_PATH] = {}, windows[MAX_PATH] = {}, system[MAX_PATH] = {};
    GetTempPathA(sizeof temp, temp);
    GetWindowsDirectoryA(windows, sizeof windows);
    GetSystemDirectoryA(system, sizeof system);
    for (const char* dir : {static_cast<const char*>(temp), static_cast<const char*>(windows),
                            static_cast<const char*>(system), "c:\\"}) {
        SCOPED_TRACE(dir);
        ASSERT_TRUE(SetCurrentDirectoryA(dir));
        calls.clear();
        click(label(FrmQuorrin::URL));
        ASSERT_EQ(calls.size(), 1u);
        expectOneOpen(calls[0]);
    }
}

TEST_F(QuorrinWindow, TheAddressOpenedIsTheConstantNotTheCaption) {
    start();
    form->control(FrmQuorrin::URL).setText("https://elsewhere.example.net/");
    click(label(FrmQuorrin::URL));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].file, "https://www.example.org/");
}

TEST_F(QuorrinWindow, OtherClicksDoNothing) {
    start();
    const HWND link = label(FrmQuorrin::URL);
    const struct {
        const char* what;
        std::function<void()> act;
    } rows[] = {
        {"Label1", [&] { click(label(FrmQuorrin::Label1)); }},
        {"Label2", [&] { click(label(FrmQuorrin::Label2)); }},
        {"Label3", [&] { click(label(FrmQuorrin::Label3)); }},
        {"the background", [&] { click(form->hwnd(), 2, 2); }},
        {"the background beside the link",
         [&] {
             const RECT r = placed(FrmQuorrin::URL);
             click(form->hwnd(), r.right + 4, (r.top + r.bottom) / 2);
         }},
        {"the right button on the link",
         [&] {
             PostMessageA(link, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 3));
             PostMessageA(link, WM_RBUTTONUP, 0, MAKELPARAM(3, 3));
             settle();
         }},
        {"a press on the link released off it",
         [&] {
             PostMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
             settle();
             PostMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(-20, 3));
             settle();
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        row.act();
        EXPECT_TRUE(calls.empty());
        calls.clear();
    }
    ASSERT_TRUE(form->visible());
}

TEST_F(QuorrinWindow, ThePointerOverTheLinkStaysTheArrow) {
    start();
    EXPECT_EQ(form->control(FrmQuorrin::URL).cursor(), nullptr);
    RECT r{};
    GetWindowRect(label(FrmQuorrin::URL), &r);
    testing_support::moveCursor((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    POINT p{};
    GetCursorPos(&p);
    ASSERT_EQ(WindowFromPoint(p), label(FrmQuorrin::URL)) << "the pointer is over the link";
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    EXPECT_TRUE(calls.empty()) << "pointing is not clicking";
}

TEST_F(QuorrinWindow, AScreenReaderReadsTheLinkAsALinkAndItsActionOpensIt) {
    start();
    const struct {
        int id;
        long role;
        std::string name;
    } rows[] = {
        {FrmQuorrin::URL, ROLE_SYSTEM_LINK, kLinkAddress},
        {FrmQuorrin::Label1, ROLE_SYSTEM_STATICTEXT, urlopen::instructionText(kLinkAddress)},
        {FrmQuorrin::Label2, ROLE_SYSTEM_STATICTEXT, kMakerAddress},
        {FrmQuorrin::Label3, ROLE_SYSTEM_STATICTEXT, kCredit},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const auto read = testing_support::readAccessible(label(row.id));
        ASSERT_TRUE(read.found);
        EXPECT_EQ(testing_support::roleName(read.role), testing_support::roleName(row.role));
        EXPECT_EQ(read.name, row.name);
    }
    const auto link = testing_support::readAccessible(label(FrmQuorrin::URL));
    EXPECT_EQ(link.defaultAction, "Jump");
    EXPECT_TRUE(link.state & STATE_SYSTEM_FOCUSED);
    EXPECT_TRUE(link.state & STATE_SYSTEM_LINKED);
    EXPECT_EQ(testing_support::doDefaultAction(label(FrmQuorrin::URL)), S_OK);
    settle();
    ASSERT_EQ(calls.size(), 1u);
    expectOneOpen(calls[0]);
    EXPECT_NE(testing_support::doDefaultAction(label(FrmQuorrin::Label2)), S_OK) << "the maker's address is plain text";
    settle();
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(QuorrinWindow, InHighContrastTheLinkIsInTheHotTrackColourAndTheRestInButtonText) {
    using namespace testing_support::high_contrast;
    const On scheme;
    start();
    const struct {
        int id;
        COLORREF ink;
    } rows[] = {
        {FrmQuorrin::URL, kHot}, {FrmQuorrin::Label1, kText}, {FrmQuorrin::Label2, kText}, {FrmQuorrin::Label3, kText}};
    SetFocus(form->hwnd());  // the focus cue inverts what it crosses
    RedrawWindow(form->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    settle();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        RECT rc{};
        GetClientRect(label(row.id), &rc);
        util::WindowDC dc = util::WindowDC::ofClient(label(row.id));
        int ink = 0, other = 0;
        for (int y = 0; y < rc.bottom; ++y)
            for (int x = 0; x < rc.right; ++x) {
                const COLORREF c = GetPixel(dc.get(), x, y);
                if (c == row.ink)
                    ++ink;
                else if (c != kFace)
                    ++other;
            }
        EXPECT_GT(ink, 0);
        EXPECT_EQ(other, 0) << "only the scheme's pair";
    }
}
