// The main window under Wine: real windows, focus, geometry and timers; the
// shell's icon calls, the popup menu and the end of the process are recorded.
#include "resource.h"
#include "tray_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testing_support::click;
using testing_support::pumpFor;
using testing_support::settle;
using tray::Form1;
using tray_test::Expect;
using tray_test::expectCall;
using tray_test::tipField;
using tray_test::TrayTest;

namespace {

const std::string kStartTip = tipField("This is the tooltip");

// The control table: captions and twips.
const struct {
    int id;
    const char* text;
    int left, top, width, height;
} kRows[] = {
    {Form1::Label5_0, "Select an Icon", 120, 120, 1155, 195},
    {Form1::Image1_0 + 0, "", 1380, 120, 480, 480},
    {Form1::Image1_0 + 1, "", 1980, 120, 480, 480},
    {Form1::Image1_0 + 2, "", 2580, 120, 480, 480},
    {Form1::Image1_0 + 3, "", 3180, 120, 480, 480},
    {Form1::Option1_0 + 0, "Option1", 1500, 600, 255, 255},
    {Form1::Option1_0 + 1, "Option1", 2100, 600, 255, 255},
    {Form1::Option1_0 + 2, "Option1", 2700, 600, 255, 255},
    {Form1::Option1_0 + 3, "Option1", 3300, 600, 255, 255},
    {Form1::chkFlash, "Flash", 180, 600, 795, 255},
    {Form1::Label6, "Tooltip in Tray:", 120, 1020, 2055, 195},
    {Form1::txtTip, "This is the tooltip", 60, 1200, 3015, 315},
    {Form1::cmdChangeTip, "Change", 3120, 1200, 735, 315},
    {Form1::Picture1, "", 120, 1620, 375, 315},
    {Form1::Label5_1, "This is the Picturebox that recieves the messages", 540, 1680, 3855, 195},
    {Form1::Label5_2, "This is a gray icon used for the flash ", 1800, 2100, 2595, 195},
    {Form1::Image2, "", 4500, 1920, 540, 540},
    {Form1::Label5_3, "pellock, by the Utilities Project", 60, 2460, 3855, 255},
    {Form1::Label5_4, "https://www.example.org/", 60, 2700, 3855, 255},
    {Form1::cmdClose, "Close", 4080, 60, 1095, 375},
    {Form1::cmdUnload, "Unload", 4080, 540, 1095, 375},
};

class MainWindow : public TrayTest {
protected:
    ui::Control& ctl(int id) { return form->control(id); }
    void setFlash(bool on) { ctl(Form1::chkFlash).setValue(on); }
    HWND frameOwner() { return GetWindow(form->hwnd(), GW_OWNER); }
    bool insideForm(HWND w) { return w == form->hwnd() || IsChild(form->hwnd(), w); }

    // Runs a case for each way of ending, once after the shell took the
    // icon and once after it refused: an add that seemed refused may have
    // timed out and put the icon there all the same.
    template <class Way, size_t N, class Case>
    void afterAddTakenOrRefused(const Way (&ways)[N], Case run) {
        bool refuse = false;
        refuseAddsWhile(refuse);
        for (const bool refused : {false, true})
            for (const auto& way : ways) {
                SCOPED_TRACE(testing::Message() << way.way << (refused ? ", add refused" : ""));
                refuse = refused;
                start();
                ASSERT_EQ(form->iconAdded(), !refused);
                run(way);
            }
    }
};

}  // namespace

TEST_F(MainWindow, StartAddsTheIconAndHidesTheWindow) {
    start();
    ASSERT_EQ(calls.size(), 1u);
    expectCall(calls[0], NIM_ADD, picture(), {.flags = 7, .callback = 513, .icon = form->iconOf(0), .tip = &kStartTip});
    EXPECT_NE(form->iconOf(0), nullptr);
    EXPECT_TRUE(form->created());
    EXPECT_FALSE(form->visible());
    EXPECT_EQ(form->CurrentIcon(), 0);
    EXPECT_FALSE(form->ChosenIconShown());
    EXPECT_TRUE(ctl(Form1::Option1_0).value());
    EXPECT_FALSE(ctl(Form1::chkFlash).value());
    EXPECT_EQ(ctl(Form1::txtTip).text(), "This is the tooltip");
    EXPECT_EQ(form->Timer1().interval(), 1000u);
    EXPECT_TRUE(form->Timer1().enabled());
    EXPECT_EQ(form->menu().form2(), nullptr) << "the menu's window waits for the first opening";
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(exits.empty());
}

TEST_F(MainWindow, TheWindowAndItsControlsSitWhereTheTwipsSay) {
    start();
    EXPECT_EQ(form->caption(), "Dwelk Tray");
    RECT frame{}, client{};
    GetWindowRect(form->hwnd(), &frame);
    GetClientRect(form->hwnd(), &client);
    EXPECT_EQ(frame.left, testing_support::screenPixels(1425));
    EXPECT_EQ(frame.top, testing_support::screenPixels(2250));
    EXPECT_EQ(client.right, testing_support::screenPixels(5265));
    EXPECT_EQ(client.bottom, testing_support::screenPixels(2970));

    const LONG_PTR style = GetWindowLongPtrA(form->hwnd(), GWL_STYLE);
    const LONG_PTR ex = GetWindowLongPtrA(form->hwnd(), GWL_EXSTYLE);
    EXPECT_FALSE(style & WS_THICKFRAME) << "cannot be resized";
    EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    EXPECT_TRUE(style & WS_SYSMENU) << "a close box";
    EXPECT_TRUE(ex & WS_EX_DLGMODALFRAME);
    EXPECT_FALSE(ex & WS_EX_APPWINDOW);
    EXPECT_NE(frameOwner(), nullptr) << "an owned window has no taskbar button";

    MapWindowPoints(form->hwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.id);
        HWND w = ctl(row.id).hwnd();
        EXPECT_EQ(GetParent(w), form->hwnd());
        EXPECT_EQ(testing_support::windowText(w), row.text);
        RECT r{};
        GetWindowRect(w, &r);
        EXPECT_EQ(r.left - client.left, testing_support::screenPixels(row.left));
        EXPECT_EQ(r.top - client.top, testing_support::screenPixels(row.top));
        EXPECT_EQ(r.right - r.left, testing_support::screenPixels(row.width));
        EXPECT_EQ(r.bottom - r.top, testing_support::screenPixels(row.height));
    }
    // Borders where the form has them, and nowhere else among the pictures.
    for (int id : {Form1::Picture1, Form1::Image2})
        EXPECT_TRUE(GetWindowLongPtrA(ctl(id).hwnd(), GWL_STYLE) & WS_BORDER) << id;
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(GetWindowLongPtrA(ctl(Form1::Image1_0 + i).hwnd(), GWL_STYLE) & WS_BORDER) << i;

    EXPECT_EQ(SendMessageA(ctl(Form1::txtTip).hwnd(), EM_GETLIMITTEXT, 0, 0), 63);
    LOGFONTA bold{}, plain{};
    GetObjectA(ctl(Form1::Label5_4).font(), sizeof bold, &bold);
    GetObjectA(ctl(Form1::Label5_3).font(), sizeof plain, &plain);
    EXPECT_STREQ(bold.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(bold.lfWeight, FW_BOLD);
    EXPECT_EQ(plain.lfWeight, FW_NORMAL);
    EXPECT_EQ(bold.lfHeight, plain.lfHeight);
}

TEST_F(MainWindow, TheFiveIconsAreDistinctAndTheGrayOneIsGrayThroughout) {
    start();
    std::vector<HICON> icons;
    icons.reserve(5);
    for (int i = 0; i < 4; ++i) icons.push_back(form->iconOf(i));
    icons.push_back(form->grayIcon());
    for (size_t i = 0; i < icons.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(icons[i], nullptr);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(icons[i], icons[j]);
    }
    // Drawn on black and on white, the gray icon gives the same gray everywhere:
    // no pixel lets the background through.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 32);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    for (int background : {BLACK_BRUSH, WHITE_BRUSH}) {
        RECT r{0, 0, 32, 32};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(background)));
        DrawIconEx(dc, 0, 0, form->grayIcon(), 32, 32, 0, nullptr, DI_NORMAL);
        int off = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (GetPixel(dc, x, y) != RGB(0xC0, 0xC0, 0xC0)) ++off;
        EXPECT_EQ(off, 0) << "background " << background;
    }
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
}

namespace {
struct IconImage {
    int width, height, colours;
};

// The images an icon resource holds, read from its group directory.
std::vector<IconImage> imagesOf(int resource) {
    HMODULE self = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(resource), MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    if (!found) return {};
    const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(self, found)));
    const DWORD size = SizeofResource(self, found);
    std::vector<IconImage> images;
    if (!dir || size < 6) return images;
    const int count = dir[4] | (dir[5] << 8);
    for (int i = 0; i < count && 6 + 14 * (i + 1) <= static_cast<int>(size); ++i) {
        const BYTE* e = dir + 6 + std::ptrdiff_t{14} * i;
        images.push_back({e[0] ? e[0] : 256, e[1] ? e[1] : 256, e[2]});
    }
    return images;
}
}  // namespace

TEST(Icons, FourChoicesInTwoSizesAndOneGraySquareIn16Colours) {
    const struct {
        int resource;
        size_t count;
    } rows[] = {
        {IDI_TRAY_INFO, 2}, {IDI_TRAY_WARNING, 2}, {IDI_TRAY_QUESTION, 2}, {IDI_TRAY_ERROR, 2}, {IDI_TRAY_GRAY, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.resource);
        const auto images = imagesOf(row.resource);
        ASSERT_EQ(images.size(), row.count);
        EXPECT_EQ(images[0].width, 32);
        EXPECT_EQ(images[0].height, 32);
        if (row.count == 2) {
            EXPECT_EQ(images[1].width, 16);
            EXPECT_EQ(images[1].height, 16);
        }
        for (const auto& image : images) EXPECT_EQ(image.colours, 16);
    }
}

TEST_F(MainWindow, TheFirstTickSetsTheChosenIconOnceEvenWithoutFlash) {
    start();
    calls.clear();
    form->Timer1().tick();
    ASSERT_EQ(calls.size(), 1u);
    expectIconSet(0, form->iconOf(0));
    EXPECT_TRUE(form->ChosenIconShown());
    for (int i = 0; i < 3; ++i) form->Timer1().tick();
    EXPECT_EQ(calls.size(), 1u) << "the timer stays idle without Flash";
}

TEST_F(MainWindow, TheRealTimerTicksOnItsOwn) {
    start();
    calls.clear();
    setFlash(true);
    // Each tick changes the picture while Flash is ticked: wait for three.
    ASSERT_TRUE(testing_support::pumpUntil([&] { return calls.size() >= 3; }, 10000));
    expectIconSet(0, form->iconOf(0));
    expectIconSet(1, form->grayIcon());
    expectIconSet(2, form->iconOf(0));
}

TEST_F(MainWindow, FlashAlternatesGrayAndTheChosenIcon) {
    start();
    form->Timer1().tick();
    calls.clear();
    setFlash(true);
    EXPECT_TRUE(calls.empty()) << "ticking Flash changes nothing by itself";
    const HICON expected[] = {form->grayIcon(), form->iconOf(0), form->grayIcon(), form->iconOf(0)};
    for (size_t i = 0; i < std::size(expected); ++i) {
        form->Timer1().tick();
        ASSERT_EQ(calls.size(), i + 1);
        expectIconSet(i, expected[i]);
        EXPECT_EQ(form->ChosenIconShown(), i % 2 == 1);
    }
}

TEST_F(MainWindow, EveryRowOfTheFlashTable) {
    const struct {
        bool ticked, chosenBefore;
        int shows;  // -1 nothing, 0 the chosen icon, 1 the gray one
        bool chosenAfter;
    } rows[] = {
        {true, true, 1, false},
        {true, false, 0, true},
        {false, false, 0, true},
        {false, true, -1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "ticked " << row.ticked << ", chosen shown " << row.chosenBefore);
        start();
        form->Option1_Click(3);
        if (row.chosenBefore) form->Timer1().tick();  // with Flash clear: the chosen icon
        ASSERT_EQ(form->ChosenIconShown(), row.chosenBefore);
        setFlash(row.ticked);
        calls.clear();
        form->Timer1().tick();
        if (row.shows < 0) {
            EXPECT_TRUE(calls.empty());
        } else {
            ASSERT_EQ(calls.size(), 1u);
            expectIconSet(0, row.shows ? form->grayIcon() : form->iconOf(3));
        }
        EXPECT_EQ(form->ChosenIconShown(), row.chosenAfter);
        EXPECT_EQ(form->CurrentIcon(), 3);
        form.reset();
    }
}

TEST_F(MainWindow, ClearingFlashPutsTheChosenIconBackOnceThenStaysIdle) {
    start();
    form->Timer1().tick();
    setFlash(true);
    form->Timer1().tick();  // gray
    calls.clear();
    setFlash(false);
    form->Timer1().tick();
    ASSERT_EQ(calls.size(), 1u);
    expectIconSet(0, form->iconOf(0));
    form->Timer1().tick();
    form->Timer1().tick();
    EXPECT_EQ(calls.size(), 1u);

    // Cleared while the chosen icon shows: no call at all.
    setFlash(true);
    form->Timer1().tick();  // gray
    form->Timer1().tick();  // chosen
    calls.clear();
    setFlash(false);
    form->Timer1().tick();
    form->Timer1().tick();
    EXPECT_TRUE(calls.empty());
}

TEST_F(MainWindow, ChoosingAnIconWhileGrayShowsShowsItAtOnce) {
    start();
    form->show();
    settle();
    form->Timer1().tick();
    setFlash(true);
    form->Timer1().tick();  // gray
    ASSERT_FALSE(form->ChosenIconShown());
    calls.clear();
    click(ctl(Form1::Option1_0 + 2).hwnd());
    ASSERT_EQ(calls.size(), 1u);
    expectIconSet(0, form->iconOf(2));
    EXPECT_EQ(form->CurrentIcon(), 2);
    EXPECT_FALSE(form->ChosenIconShown()) << "choosing leaves the flash state alone";
    EXPECT_TRUE(ctl(Form1::Option1_0 + 2).value());
    EXPECT_FALSE(ctl(Form1::Option1_0).value());
    form->Timer1().tick();
    form->Timer1().tick();
    ASSERT_EQ(calls.size(), 3u);
    expectIconSet(1, form->iconOf(2));
    expectIconSet(2, form->grayIcon());
}

TEST_F(MainWindow, ClickingAnImageSelectsItsButtonOnlyWhenItWasNotSelected) {
    start();
    form->show();
    settle();
    calls.clear();
    for (int i : {3, 1, 0, 2}) {
        SCOPED_TRACE(i);
        const size_t before = calls.size();
        click(ctl(Form1::Image1_0 + i).hwnd());
        ASSERT_EQ(calls.size(), before + 1);
        expectIconSet(before, form->iconOf(i));
        EXPECT_EQ(form->CurrentIcon(), i);
        for (int j = 0; j < 4; ++j) EXPECT_EQ(ctl(Form1::Option1_0 + j).value(), i == j);
    }
    // The chosen one again, by image, by code or by its own button: nothing.
    const size_t before = calls.size();
    click(ctl(Form1::Image1_0 + 2).hwnd());
    form->Image1_Click(2);
    click(ctl(Form1::Option1_0 + 2).hwnd());
    EXPECT_EQ(calls.size(), before);
    EXPECT_EQ(form->CurrentIcon(), 2);
}

TEST_F(MainWindow, ChangeSendsTheTooltipAndNothingElse) {
    start();
    form->show();
    settle();
    calls.clear();
    const std::string s63(63, 'q');
    for (const std::string& text : {std::string(), std::string("x"), s63}) {
        SCOPED_TRACE(text.size());
        ctl(Form1::txtTip).setText(text);
        settle();
        EXPECT_EQ(calls.size(), 0u) << "editing alone changes nothing";
        click(ctl(Form1::cmdChangeTip).hwnd());
        ASSERT_EQ(calls.size(), 1u);
        const std::string field = tipField(text);
        expectCall(calls[0], NIM_MODIFY, picture(), {.flags = NIF_TIP, .tip = &field});
        calls.clear();
    }
    EXPECT_EQ(form->CurrentIcon(), 0);
}

TEST_F(MainWindow, TheTooltipBoxTakesSixtyThreeCharactersAndTheFieldKeepsItsNul) {
    start();
    form->show();
    HWND edit = ctl(Form1::txtTip).hwnd();
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (int i = 0; i < 70; ++i) PostMessageA(edit, WM_CHAR, 'a' + i % 26, 1);
    settle();
    EXPECT_EQ(ctl(Form1::txtTip).text().size(), 63u);

    // Code can put more in than typing can; the field still ends in its NUL.
    ctl(Form1::txtTip).setText(std::string(70, 'z'));
    calls.clear();
    form->cmdChangeTip_Click();
    ASSERT_EQ(calls.size(), 1u);
    const std::string field = std::string(63, 'z') + '\0';
    expectCall(calls[0], NIM_MODIFY, picture(), {.flags = NIF_TIP, .tip = &field});
}

TEST_F(MainWindow, NotificationsActOnlyOnReleasesAndTheDoubleClick) {
    start();
    // The rows wait out the double-click time; the flash timer's own first
    // tick would set the icon meanwhile.
    form->Timer1().setEnabled(false);
    calls.clear();
    const UINT wait = GetDoubleClickTime() + 300;
    const struct {
        LPARAM message;
        size_t menus;  // popup menus opened so far, once the double-click time is over
        bool shown;
    } rows[] = {
        {WM_MOUSEMOVE, 0, false},     {WM_LBUTTONDOWN, 0, false}, {WM_RBUTTONDOWN, 0, false},
        {WM_RBUTTONDBLCLK, 0, false}, {WM_MBUTTONUP, 0, false},   {WM_USER + 1, 0, false},
        {WM_LBUTTONUP, 1, false},     {WM_RBUTTONUP, 2, false},   {WM_LBUTTONDBLCLK, 2, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.message);
        notifyFromShell(row.message);
        testing_support::pumpUntil([&] { return popups.size() >= row.menus; }, wait);
        EXPECT_EQ(popups.size(), row.menus);
        EXPECT_EQ(form->visible(), row.shown);
        EXPECT_NE(GetCapture(), picture()) << "a report must not keep the mouse";
    }
    EXPECT_TRUE(calls.empty()) << "notifications never touch the icon";
    EXPECT_TRUE(exits.empty());
}

TEST_F(MainWindow, ALeftClickWaitsForTheDoubleClickTimeAndADoubleClickOpensNoMenu) {
    start();
    const DWORD wait = GetDoubleClickTime();
    // A single left click: nothing at once, the menu once the time is over.
    notifyFromShell(WM_LBUTTONDOWN);
    notifyFromShell(WM_LBUTTONUP);
    EXPECT_TRUE(popups.empty()) << "the menu would be under the second click of a double-click";
    EXPECT_TRUE(testing_support::pumpUntil([&] { return !popups.empty(); }, wait + 1000));
    pumpFor(wait);  // a second menu must not follow
    EXPECT_EQ(popups.size(), 1u);

    // A double-click as the shell reports it: the window, and no menu at all.
    popups.clear();
    for (LPARAM m : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) notifyFromShell(m);
    pumpFor(wait + 300);  // past the double-click time: no menu may come
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(form->visible());
    EXPECT_TRUE(exits.empty());

    // The right button does not wait.
    notifyFromShell(WM_RBUTTONUP);
    EXPECT_EQ(popups.size(), 1u);
}

TEST_F(MainWindow, TheDoubleClickShowsTheWindowWithTheFocusAndKeepsTheChoice) {
    start();
    ctl(Form1::Option1_0 + 2).setValue(true);
    calls.clear();
    notifyFromShell(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(form->visible());
    EXPECT_EQ(GetForegroundWindow(), form->hwnd());
    EXPECT_TRUE(insideForm(GetFocus()));
    EXPECT_EQ(form->CurrentIcon(), 2);
    EXPECT_TRUE(ctl(Form1::Option1_0 + 2).value());
    EXPECT_TRUE(calls.empty()) << "showing the window leaves the icon alone";
    EXPECT_TRUE(popups.empty());
}

TEST_F(MainWindow, ARealClickInThePictureBoxDoesNothing) {
    start();
    form->show();
    settle();
    calls.clear();
    RECT r{};
    GetClientRect(picture(), &r);
    for (POINT p : {POINT{0, 0}, POINT{r.right / 2, r.bottom / 2}, POINT{r.right - 1, r.bottom - 1}}) {
        click(picture(), p.x, p.y);
        PostMessageA(picture(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        PostMessageA(picture(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(p.x, p.y));
        PostMessageA(picture(), WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        settle();
    }
    EXPECT_TRUE(popups.empty());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(form->visible());
    EXPECT_NE(GetCapture(), picture());
}

TEST_F(MainWindow, CloseHidesTheWindowAndKeepsTheIcon) {
    start();
    notifyFromShell(WM_LBUTTONDBLCLK);
    ASSERT_TRUE(form->visible());
    calls.clear();
    click(ctl(Form1::cmdClose).hwnd());
    EXPECT_FALSE(form->visible());
    EXPECT_TRUE(form->created());
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(exits.empty());
    // It comes back as often as asked.
    notifyFromShell(WM_LBUTTONDBLCLK);
    EXPECT_TRUE(form->visible());
}

TEST_F(MainWindow, EveryWayOfEndingDeletesTheIconAndEndsTheProgram) {
    const struct {
        const char* way;
        void (*act)(Form1&);
        bool destroysWindow;
    } ways[] = {
        {"Unload button", [](Form1& f) { click(f.control(Form1::cmdUnload).hwnd()); }, true},
        {"close box", [](Form1& f) { PostMessageA(f.hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0); }, true},
        {"Alt+F4", [](Form1& f) { testing_support::pressAltKey(VK_F4, f.hwnd()); }, true},
        {"unload from code", [](Form1& f) { f.unload(); }, true},
        {"session end", [](Form1& f) { SendMessageA(f.hwnd(), WM_ENDSESSION, TRUE, 0); }, false},
    };
    afterAddTakenOrRefused(ways, [this](const auto& way) {
        form->Option1_Click(1);
        notifyFromShell(WM_LBUTTONDBLCLK);
        ASSERT_TRUE(form->visible());
        HWND owner = picture();
        calls.clear();
        exits.clear();
        way.act(*form);
        settle();
        ASSERT_EQ(calls.size(), 1u);
        expectCall(calls[0], NIM_DELETE, owner, {.flags = 0});
        EXPECT_EQ(exits, std::vector<UINT>{0});
        EXPECT_EQ(form->created(), !way.destroysWindow);
        if (form->created()) {  // the session's end leaves the window to the system
            EXPECT_FALSE(form->retryTimer().enabled());
            SendMessageA(form->hwnd(), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
            EXPECT_EQ(calls.size(), 1u) << "an ended program adds nothing again";
        }
        form.reset();
    });
}

TEST_F(MainWindow, EndingWithoutAnUnloadStillDeletesTheIconOnce) {
    const struct {
        const char* way;
        void (*act)(Form1&);
    } ways[] = {
        // The hidden owner's close destroys the windows it owns.
        {"close sent to the hidden owner", [](Form1&) { PostMessageA(ui::hiddenOwner(), WM_CLOSE, 0, 0); }},
        {"window destroyed", [](Form1& f) { DestroyWindow(f.hwnd()); }},
        // The loop ends with the window still there; the program then returns.
        {"quit posted to the thread",
         [](Form1&) {
             PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 0, 0);
             ui::run();
         }},
    };
    afterAddTakenOrRefused(ways, [this](const auto& way) {
        HWND owner = picture();
        calls.clear();
        way.act(*form);
        settle();
        form.reset();
        ASSERT_EQ(calls.size(), 1u);
        expectCall(calls[0], NIM_DELETE, owner, {.flags = 0});
    });
}

TEST_F(MainWindow, ASessionThatGoesOnEndsNothing) {
    start();
    calls.clear();
    SendMessageA(form->hwnd(), WM_ENDSESSION, FALSE, 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(form->created());
}

TEST_F(MainWindow, ANewTaskbarGetsTheIconAgainAsItWasLastShown) {
    start();
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    ASSERT_NE(taskbarCreated, 0u);
    // Top-level, so that the shell's announcement to all windows reaches it,
    // and let through from the shell's lower integrity level when elevated.
    EXPECT_EQ(GetAncestor(form->hwnd(), GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(allowed, (std::vector<std::pair<HWND, UINT>>{{form->hwnd(), taskbarCreated}}));

    form->Option1_Click(3);
    ctl(Form1::txtTip).setText("sent");
    form->cmdChangeTip_Click();
    ctl(Form1::txtTip).setText("typed but never sent");
    calls.clear();
    SendMessageA(form->hwnd(), taskbarCreated, 0, 0);
    ASSERT_EQ(calls.size(), 1u);
    const std::string sent = tipField("sent");
    expectCall(calls[0], NIM_ADD, picture(), {.flags = 7, .callback = 513, .icon = form->iconOf(3), .tip = &sent});

    // While the flash shows the gray icon, the gray icon is what comes back.
    form->Timer1().tick();
    setFlash(true);
    form->Timer1().tick();
    calls.clear();
    SendMessageA(form->hwnd(), taskbarCreated, 0, 0);
    ASSERT_EQ(calls.size(), 1u);
    expectCall(calls[0], NIM_ADD, picture(), {.flags = 7, .callback = 513, .icon = form->grayIcon(), .tip = &sent});
    EXPECT_FALSE(form->ChosenIconShown());
    EXPECT_EQ(form->CurrentIcon(), 3);
    EXPECT_FALSE(form->visible());
}

// Right after logon there may be no notification area yet, or the shell may
// be too busy to take the icon in time: the window then stays in sight, Close
// leaves it there, and the add is tried again a few times (five, two seconds
// apart) and whenever the notification area announces itself.
TEST_F(MainWindow, AnIconTheShellRefusesLeavesTheWindowShownAndIsTriedAgain) {
    bool refuse = true;
    refuseAddsWhile(refuse);
    start();
    ASSERT_EQ(calls.size(), 1u);
    expectCall(calls[0], NIM_ADD, picture(), {.flags = 7, .callback = 513, .icon = form->iconOf(0), .tip = &kStartTip});
    EXPECT_FALSE(form->iconAdded());
    EXPECT_TRUE(form->visible()) << "without the icon the window is the only way in";
    EXPECT_EQ(GetForegroundWindow(), form->hwnd());
    click(ctl(Form1::cmdClose).hwnd());
    EXPECT_TRUE(form->visible()) << "hidden, it could never come back";

    // The timer tries by itself.
    form->Timer1().setEnabled(false);
    ASSERT_TRUE(form->retryTimer().enabled());
    ASSERT_TRUE(testing_support::pumpUntil([&] { return calls.size() >= 2; }, 10000));
    expectCall(calls[1], NIM_ADD, picture(), {.flags = 7, .callback = 513, .icon = form->iconOf(0), .tip = &kStartTip});

    // Five tries in all, then the taskbar's announcement is left to bring it.
    form->retryTimer().setEnabled(false);
    calls.clear();
    form->retryTimer().setEnabled(true);
    for (int i = 0; i < 6 && form->retryTimer().enabled(); ++i) form->retryTimer().tick();
    EXPECT_FALSE(form->retryTimer().enabled());
    EXPECT_EQ(calls.size(), 4u) << "the four tries left after the timer's own";
    EXPECT_TRUE(form->visible());

    refuse = false;
    calls.clear();
    SendMessageA(form->hwnd(), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    ASSERT_EQ(calls.size(), 1u);
    expectCall(calls[0], NIM_ADD, picture(), {.flags = 7, .callback = 513, .icon = form->iconOf(0), .tip = &kStartTip});
    EXPECT_TRUE(form->iconAdded());
    EXPECT_FALSE(form->retryTimer().enabled());
    EXPECT_TRUE(form->visible()) << "nothing the user is looking at vanishes";
    click(ctl(Form1::cmdClose).hwnd());
    EXPECT_FALSE(form->visible()) << "with the icon there, Close hides as ever";
    EXPECT_TRUE(exits.empty());
}

// The same whenever the add fails: a taskbar that starts anew but times out
// while the window is hidden shows the window and tries again; an add taken
// on a try again ends the tries and leaves the window to the user.
TEST_F(MainWindow, ANewTaskbarThatRefusesTheIconShowsTheWindowUntilATryAgainTakesIt) {
    bool refuse = false;
    refuseAddsWhile(refuse);
    start();
    ASSERT_TRUE(form->iconAdded());
    ASSERT_FALSE(form->visible());
    ASSERT_FALSE(form->retryTimer().enabled());
    form->Timer1().setEnabled(false);

    refuse = true;
    calls.clear();
    SendMessageA(form->hwnd(), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
    EXPECT_EQ(countOf(NIM_ADD), 1u);
    EXPECT_FALSE(form->iconAdded());
    EXPECT_TRUE(form->visible()) << "neither window nor icon would leave the program out of reach";
    EXPECT_TRUE(form->retryTimer().enabled());

    form->retryTimer().tick();  // still refused
    EXPECT_TRUE(form->retryTimer().enabled());
    refuse = false;
    form->retryTimer().tick();
    EXPECT_EQ(countOf(NIM_ADD), 3u);
    EXPECT_TRUE(form->iconAdded());
    EXPECT_FALSE(form->retryTimer().enabled());
    form->retryTimer().tick();
    EXPECT_EQ(countOf(NIM_ADD), 3u) << "an icon in place is not added again";
    EXPECT_TRUE(form->visible());
    click(ctl(Form1::cmdClose).hwnd());
    EXPECT_FALSE(form->visible());
    EXPECT_EQ(countOf(NIM_DELETE), 0u);
}

// On a monitor of another DPI the window is laid out again from its table,
// its pictures made for that DPI; the icon in the notification area stays as
// it is (never deleted and added again), and the way back ends where it began.
TEST_F(MainWindow, FollowsTheDpiOfItsMonitor) {
    start();
    form->show();
    ctl(Form1::Option1_0 + 2).setValue(true);
    ctl(Form1::txtTip).setText("a tip of my own");
    settle();
    std::vector<testing_support::TwipsRow> rows;
    for (const auto& row : kRows) rows.push_back({row.id, row.left, row.top, row.width, row.height});
    const auto before = testing_support::layoutOf(form->hwnd());
    const size_t callsBefore = calls.size();
    const int base = testing_support::harnessDpi();
    for (const int dpi : {testing_support::kHighDpi, base}) {
        testing_support::sendDpiChanged(*form, dpi);
        settle();
        testing_support::expectLaidOutAt(*form, rows, dpi);
        for (const int id : {int{Form1::Image1_0}, Form1::Image1_0 + 3, int{Form1::Image2}}) {
            ICONINFO info{};
            ASSERT_TRUE(GetIconInfo(ctl(id).icon(), &info));
            BITMAP bm{};
            GetObjectA(info.hbmColor, sizeof bm, &bm);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
            EXPECT_EQ(bm.bmWidth, ui::metricAt(SM_CXICON, dpi)) << id;
        }
        EXPECT_TRUE(ctl(Form1::Option1_0 + 2).value());
        EXPECT_EQ(form->CurrentIcon(), 2);
        EXPECT_EQ(ctl(Form1::txtTip).text(), "a tip of my own");
    }
    EXPECT_EQ(testing_support::layoutOf(form->hwnd()), before) << "the round trip drifted";
    for (size_t i = callsBefore; i < calls.size(); ++i)
        EXPECT_EQ(calls[i].message, static_cast<DWORD>(NIM_MODIFY)) << "call " << i;
    EXPECT_TRUE(exits.empty());
}

// The pictures of a past DPI are freed: the notification area is given the
// same picture made for the new DPI, so that neither it nor a re-created
// taskbar is ever handed a picture that is gone.
TEST_F(MainWindow, TheIconShownIsMadeAnewAtANewDpiAndTheOldPicturesAreFreed) {
    const auto iconIn = [](const tray_test::Call& c) {
        uintptr_t v = 0;
        for (size_t i = 0; i < tray_test::kLayout.handleBytes; ++i)
            v |= uintptr_t{c.bytes[tray_test::kLayout.hIcon + i]} << (8 * i);
        return reinterpret_cast<HICON>(v);
    };
    const auto alive = [](HICON icon) {
        ICONINFO info{};
        if (!GetIconInfo(icon, &info)) return false;
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        return true;
    };
    start();
    form->Timer1().setEnabled(false);  // its ticks come from the test alone
    ctl(Form1::Option1_0 + 2).setValue(true);
    const int base = testing_support::harnessDpi();
    const struct {
        const char* what;
        bool gray;
    } rows[] = {{"the chosen picture shown", false}, {"the gray one shown while flashing", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        if (row.gray) {
            ctl(Form1::chkFlash).setValue(true);
            while (!form->ChosenIconShown()) form->Timer1_Timer();
            form->Timer1_Timer();
            ASSERT_FALSE(form->ChosenIconShown());
        }
        for (const int dpi : {testing_support::kHighDpi, base}) {
            SCOPED_TRACE(dpi);
            const HICON old = row.gray ? form->grayIcon() : form->iconOf(2);
            calls.clear();
            testing_support::sendDpiChanged(*form, dpi);
            settle();
            const HICON now = row.gray ? form->grayIcon() : form->iconOf(2);
            ASSERT_NE(now, old);
            EXPECT_FALSE(alive(old)) << "the picture of the past DPI is kept";
            EXPECT_TRUE(alive(now));
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.back().message, static_cast<DWORD>(NIM_MODIFY));
            EXPECT_EQ(iconIn(calls.back()), now);
        }
        // A taskbar that starts anew gets the icon again, with a live picture.
        calls.clear();
        SendMessageA(form->hwnd(), RegisterWindowMessageA("TaskbarCreated"), 0, 0);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_ADD));
        EXPECT_TRUE(alive(iconIn(calls[0])));
        EXPECT_EQ(iconIn(calls[0]), row.gray ? form->grayIcon() : form->iconOf(2));
    }
}
