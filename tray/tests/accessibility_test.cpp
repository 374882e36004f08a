// pellock with a screen reader and from the keyboard: its window read through
// AccessibleObjectFromWindow, and walked with the keyboard, the focus always
// shown.
#include "tray_fixture.h"

#include <gtest/gtest.h>

#include <oleacc.h>

#include <algorithm>
#include <set>
#include <vector>

using testing_support::pressKey;
using testing_support::readAccessible;
using testing_support::settle;
using tray::Form1;
using tray_test::TrayTest;

namespace {

class Pellock : public TrayTest {
protected:
    void open() {
        start();
        form->show();
        settle();
    }
    HWND wnd(int id) { return form->control(id).hwnd(); }
    // The pixels of one control's client area as it shows now.
    std::vector<COLORREF> pixels(int id) {
        const HWND w = wnd(id);
        RedrawWindow(w, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        settle();
        RECT r{};
        GetClientRect(w, &r);
        util::WindowDC dc = util::WindowDC::ofClient(w);
        std::vector<COLORREF> px;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x) px.push_back(GetPixel(dc.get(), x, y));
        return px;
    }
};

}  // namespace

TEST_F(Pellock, AScreenReaderReadsEveryControlByRoleAndName) {
    open();
    const char* icons[] = {"Information", "Warning", "Question", "Error"};
    struct Row {
        int id;
        long role;
        std::string name;
    };
    std::vector<Row> rows = {
        {Form1::chkFlash, ROLE_SYSTEM_CHECKBUTTON, "Flash"},
        {Form1::Label5_0, ROLE_SYSTEM_STATICTEXT, "Select an Icon"},
        {Form1::Label6, ROLE_SYSTEM_STATICTEXT, "Tooltip in Tray:"},
        // Named by its label, made just before it.
        {Form1::txtTip, ROLE_SYSTEM_TEXT, "Tooltip in Tray:"},
        {Form1::cmdChangeTip, ROLE_SYSTEM_PUSHBUTTON, "Change"},
        {Form1::cmdClose, ROLE_SYSTEM_PUSHBUTTON, "Close"},
        {Form1::cmdUnload, ROLE_SYSTEM_PUSHBUTTON, "Unload"},
        {Form1::Picture1, ROLE_SYSTEM_GRAPHIC, "Notification icon's window"},
        {Form1::Image2, ROLE_SYSTEM_GRAPHIC, "Gray flash icon"},
    };
    for (int i = 0; i < 4; ++i) {
        // The option buttons' caption is hidden and the same for all four:
        // each reads as the icon it stands for, as does the image above it.
        rows.push_back({Form1::Option1_0 + i, ROLE_SYSTEM_RADIOBUTTON, icons[i]});
        rows.push_back({Form1::Image1_0 + i, ROLE_SYSTEM_PUSHBUTTON, icons[i]});
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const auto read = readAccessible(wnd(row.id));
        ASSERT_TRUE(read.found);
        EXPECT_EQ(testing_support::roleName(read.role), testing_support::roleName(row.role));
        EXPECT_EQ(read.name, row.name);
    }
    EXPECT_EQ(form->control(Form1::Option1_0 + 2).text(), "Option1") << "the captions stay";
    EXPECT_TRUE(readAccessible(wnd(Form1::Option1_0)).state & STATE_SYSTEM_CHECKED);
    EXPECT_EQ(readAccessible(wnd(Form1::txtTip)).value, "This is the tooltip");
    // An image's default action chooses its icon, as a click does.
    calls.clear();
    EXPECT_EQ(testing_support::doDefaultAction(wnd(Form1::Image1_0 + 3)), S_OK);
    settle();
    EXPECT_TRUE(form->control(Form1::Option1_0 + 3).value());
    EXPECT_EQ(form->CurrentIcon(), 3);
    ASSERT_EQ(calls.size(), 1u);
    expectIconSet(0, form->iconOf(3));
}

TEST_F(Pellock, EachNarrowOptionShowsItsFocusRoundTheIconAboveIt) {
    open();
    form->control(Form1::cmdClose).setFocus();
    std::vector<std::vector<COLORREF>> before;
    before.reserve(4);
    for (int i = 0; i < 4; ++i) before.push_back(pixels(Form1::Image1_0 + i));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        form->control(Form1::Option1_0 + i).setFocus();
        settle();
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(pixels(Form1::Image1_0 + j) != before[static_cast<size_t>(j)], i == j)
                << "image " << j << " shows the focus of option " << i << " and no other";
    }
    form->control(Form1::cmdClose).setFocus();
    settle();
    for (int j = 0; j < 4; ++j) EXPECT_EQ(pixels(Form1::Image1_0 + j), before[static_cast<size_t>(j)]) << j;
}

TEST_F(Pellock, TheKeyboardReachesEveryActionAndTheFocusIsNeverLost) {
    open();
    form->control(Form1::chkFlash).setFocus();
    const int stops[] = {Form1::Option1_0, Form1::txtTip,    Form1::cmdChangeTip,
                         Form1::cmdClose,  Form1::cmdUnload, Form1::chkFlash};
    for (int id : stops) {
        SCOPED_TRACE(id);
        pressKey(VK_TAB);
        ASSERT_EQ(GetFocus(), wnd(id));
        EXPECT_TRUE(readAccessible(wnd(id)).state & STATE_SYSTEM_FOCUSED);
    }
    // Arrows choose the icons, the focus staying with the options.
    form->control(Form1::Option1_0).setFocus();
    calls.clear();
    for (int i = 1; i < 4; ++i) {
        pressKey(VK_RIGHT);
        EXPECT_EQ(GetFocus(), wnd(Form1::Option1_0 + i));
        EXPECT_EQ(form->CurrentIcon(), i);
    }
    EXPECT_EQ(calls.size(), 3u);
    // Space ticks Flash; Space on Change sends the tooltip; Close hides.
    form->control(Form1::chkFlash).setFocus();
    pressKey(VK_SPACE);
    EXPECT_TRUE(form->control(Form1::chkFlash).value());
    calls.clear();
    form->control(Form1::cmdChangeTip).setFocus();
    pressKey(VK_SPACE);
    settle();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_MODIFY));
    form->control(Form1::cmdClose).setFocus();
    pressKey(VK_SPACE);
    settle();
    EXPECT_FALSE(form->visible());
}

// In high contrast (switched on through the appearance table, as Wine
// cannot) the window draws in the scheme's pairs: its own labels, the frame
// round the icons and the bare form, and what it answers its native controls.
TEST_F(Pellock, InHighContrastTheWindowDrawsInTheSystemsColourPairs) {
    using namespace testing_support::high_contrast;
    const On scheme;
    open();
    const std::set<COLORREF> pair{kFace, kText};
    for (const int id :
         {Form1::Label5_0, Form1::Label6, Form1::Label5_1, Form1::Label5_2, Form1::Label5_3, Form1::Label5_4}) {
        SCOPED_TRACE(id);
        const auto seen = pixels(id);
        const std::set<COLORREF> colours(seen.begin(), seen.end());
        EXPECT_TRUE(colours.count(kText)) << "the text shows";
        for (const COLORREF c : colours) EXPECT_TRUE(pair.count(c)) << std::hex << c;
        EXPECT_GT(std::count(seen.begin(), seen.end(), kFace), std::count(seen.begin(), seen.end(), kText))
            << "text on the face, not the other way round";
    }
    // Down through the frame's top line, on bare form either side of it.
    RedrawWindow(form->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    settle();
    {
        util::WindowDC dc = util::WindowDC::ofClient(form->hwnd());
        const int x = form->pixels(1200), top = form->pixels(60);
        std::set<COLORREF> strip;
        for (int y = 0; y <= top + form->pixels(30); ++y) strip.insert(GetPixel(dc.get(), x, y));
        EXPECT_EQ(strip, pair) << "the frame's line on the bare form";
    }
    const testing_support::ControlColours buttons{kText, kFace, kFace};
    const struct {
        int id;
        UINT msg;
    } natives[] = {{Form1::chkFlash, WM_CTLCOLORSTATIC},      {Form1::Option1_0, WM_CTLCOLORSTATIC},
                   {Form1::Option1_0 + 3, WM_CTLCOLORSTATIC}, {Form1::cmdChangeTip, WM_CTLCOLORBTN},
                   {Form1::cmdClose, WM_CTLCOLORBTN},         {Form1::cmdUnload, WM_CTLCOLORBTN}};
    for (const auto& n : natives)
        EXPECT_EQ(testing_support::controlColours(form->hwnd(), n.msg, wnd(n.id)), buttons) << n.id;
    // The text box keeps the system's window colours, which high contrast sets.
    EXPECT_EQ(testing_support::controlColours(form->hwnd(), WM_CTLCOLOREDIT, wnd(Form1::txtTip)),
              (testing_support::ControlColours{GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_WINDOW),
                                               GetSysColor(COLOR_WINDOW)}));
}
