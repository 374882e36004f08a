// The colour menu, the recent colours and the system-wide key in the real
// main window under Wine: the real loop, registry and clipboard (the test
// display's own); the menu, the save dialog and message boxes are recorded.
#include "colour_menu.h"
#include "colour_formats.h"
#include "effects.h"
#include "frm_main.h"
#include "started_form.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using picker::FrmMain;
using testing_support::pressKey;
using testing_support::ScratchKey;
using testing_support::settle;
namespace colour_menu = picker::colour_menu;

namespace {

// The fixture's scratch key and the window it starts share this name, so settings a test stores
// before start() are the ones the window reads.
constexpr const char* kApp = "ravlin-menu-test";
// A key no test machine's desktop holds.
constexpr const char* kTestKey = "Ctrl+Alt+Shift+F24";

// A plain copy of one menu item, taken while the menu is open, so that tests can examine it after
// the menu is gone. The bitmap is noted only as there or not; its colour has to be read through
// middleOf while the menu still exists.
struct Item {
    UINT id = 0;
    std::string text;
    bool separator = false, grayed = false, bitmap = false;
    std::vector<Item> sub;
};

// Walks the menu by position and calls itself for each submenu, so the result mirrors the whole
// tree. A separator has no string and keeps the empty text of the zeroed buffer.
std::vector<Item> itemsOf(HMENU menu) {
    std::vector<Item> items;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        char text[256] = {};
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_SUBMENU | MIIM_BITMAP | MIIM_FTYPE;
        info.dwTypeData = text;
        // The call overwrites cch with the length of the text, so the structure is built afresh
        // for each item; reused, it would cut the next text short.
        info.cch = sizeof text;
        GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
        Item item{info.wID,
                  text,
                  (info.fType & MFT_SEPARATOR) != 0,
                  (info.fState & MFS_GRAYED) != 0,
                  info.hbmpItem != nullptr,
                  {}};
        if (info.hSubMenu) item.sub = itemsOf(info.hSubMenu);
        items.push_back(item);
    }
    return items;
}

// The colour in the middle of a menu item's bitmap.
COLORREF middleOf(HMENU menu, int index) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_BITMAP;
    GetMenuItemInfoA(menu, static_cast<UINT>(index), TRUE, &info);
    BITMAP bm{};
    // An item without a bitmap, or with a handle that GetObject does not know as a bitmap, gives
    // CLR_INVALID, which equals no real colour.
    if (!info.hbmpItem || !GetObjectA(info.hbmpItem, sizeof bm, &bm)) return CLR_INVALID;
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, info.hbmpItem);
    const COLORREF c = GetPixel(dc, bm.bmWidth / 2, bm.bmHeight / 2);
    // The bitmap belongs to the menu, so it is taken out of the memory DC before the DC is deleted
    // and is not deleted here.
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
}

// Gives the clipboard's text as bytes, the wide format turned into UTF-8. The two markers tell a
// missing format from a clipboard that another window holds open.
std::string clipboardText(UINT format) {
    std::string text = "<none>";
    if (!OpenClipboard(nullptr)) return "<busy>";
    if (HANDLE data = GetClipboardData(format)) {
        if (format == CF_UNICODETEXT) {
            const auto* w = static_cast<const wchar_t*>(GlobalLock(data));
            char buf[4096] = {};
            WideCharToMultiByte(CP_UTF8, 0, w, -1, buf, sizeof buf - 1, nullptr, nullptr);
            text = buf;
        } else {
            text = static_cast<const char*>(GlobalLock(data));
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// Puts a known text on the clipboard before a copy is tested, so that what an earlier copy left
// there cannot pass for the new one.
void putOtherText() {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Six bytes are the five letters and the closing zero. Once SetClipboardData takes the block
    // the system owns it, so it is not freed here.
    const HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 6);
    std::memcpy(GlobalLock(h), "other", 6);
    GlobalUnlock(h);
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
}

// Reads the bytes as they stand, with no newline translation, through a wide path so that a folder
// in any script can be named. One read takes at most 65536 bytes, and the string is then cut to
// the count that came.
std::string fileText(const std::wstring& path) {
    const util::UniqueKernelHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return "<absent>";
    std::string text(65536, '\0');
    DWORD got = 0;
    ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &got, nullptr);
    text.resize(got);
    return text;
}

// Tests set the store, `answer` and `saveAs` first, drive the window through messages, then look
// at what the replaced system calls recorded. The replacements go in before the window starts, and
// because `form` is declared after `store` and `seam` it is destroyed before them.
class ColourMenu : public ::testing::Test {
protected:
    void SetUp() override {
        auto& t = effects::current();
        // Stands in for the modal menu, which would otherwise wait for a person. The items are
        // copied and onMenu is run inside the call, while the menu is sure to exist; the return
        // value is the chosen command, 0 meaning that nothing was chosen.
        t.trackPopupMenuEx = [this](HMENU menu, UINT how, int x, int y, HWND owner, LPTPMPARAMS params) -> BOOL {
            menus.push_back(itemsOf(menu));
            lastMenu = menu;
            where = POINT{x, y};
            menuOwner = owner;
            flags = how;
            excluded = params != nullptr;
            if (onMenu) onMenu(menu);
            return static_cast<BOOL>(answer);
        };
        t.getSaveFileName = [this](OPENFILENAMEW* ofn) -> BOOL {
            // Copied before the answer is written, so the copy keeps the filter index the window
            // proposed: 1 in the save test, although that test answers with 2. The copy is
            // shallow; the file name buffer is about to be overwritten, hence the separate string.
            dialogs.push_back(*ofn);
            suggested = ofn->lpstrFile;
            // An empty saveAs plays the cancelled dialog.
            if (saveAs.empty()) return FALSE;
            wcsncpy(ofn->lpstrFile, saveAs.c_str(), ofn->nMaxFile - 1);
            ofn->nFilterIndex = saveType;
            return TRUE;
        };
        t.messageBox = [this](HWND, LPCSTR text, LPCSTR, UINT) {
            boxes.emplace_back(text);
            return IDOK;
        };
        // Recorded and also passed on, since the window really has to come to the front for the
        // test to go on.
        t.setForegroundWindow = [this](HWND w) {
            foregrounds.push_back(w);
            return ::SetForegroundWindow(w);
        };
        t.chooseColor = [](CHOOSECOLORA*) { return FALSE; };
        // Each test starts with a key nobody else holds, not with the default one. A test that
        // wants another value stores it before start().
        store.setString("Hotkey", kTestKey, "Options");
    }

    // Settings must be stored before this call. When a window already exists, the new one is built
    // before the assignment destroys the old one, so a test that starts several resets `form` in
    // between.
    FrmMain& start() {
        form = picker_tests::startedForm(kApp);
        return *form;
    }
    HWND swatch() const { return form->control(FrmMain::Picture1).hwnd(); }
    std::string text() const { return form->control(FrmMain::Text1).text(); }
    // Opens the menu as a right click on the swatch does and chooses `id`.
    void rightClickAndChoose(UINT id) {
        // Set before the messages are posted, because the menu opens only when settle() runs the
        // loop. The answer stays in force for later menus until it is changed.
        answer = id;
        PostMessageA(swatch(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 4));
        PostMessageA(swatch(), WM_RBUTTONUP, 0, MAKELPARAM(3, 4));
        settle();
    }

    ScratchKey store{kApp};
    effects::Override seam;
    std::unique_ptr<FrmMain> form;
    std::vector<std::vector<Item>> menus;
    HMENU lastMenu = nullptr;
    POINT where{};
    HWND menuOwner = nullptr;
    UINT flags = 0;
    bool excluded = false;
    // The command id the next menu returns; 0 closes it without a choice.
    UINT answer = 0;
    std::function<void(HMENU)> onMenu;
    std::vector<OPENFILENAMEW> dialogs;
    std::wstring suggested, saveAs;
    // Counts from 1, as the dialog's filter index does. In the save test 1 goes with .gpl and 2
    // with .css.
    DWORD saveType = 1;
    std::vector<std::string> boxes;
    std::vector<HWND> foregrounds;
};

}  // namespace

TEST_F(ColourMenu, ARightClickOnTheSwatchListsRecentColoursInTheCurrentNotation) {
    // The list is stored newest first as #RRGGBB, while this notation writes blue, green, red:
    // #336699 is shown as 996633 and #FF0010 as 1000FF.
    store.setString("History", "#336699,#FF0010", "Options");
    store.setString("Style", "0", "Options");
    start();
    std::vector<COLORREF> swatches;
    // The bitmaps are read from inside the call, as their handles need not outlive the menu.
    onMenu = [&](HMENU menu) {
        for (int i = 0; i < 2; ++i) swatches.push_back(middleOf(menu, i));
    };
    rightClickAndChoose(0);
    ASSERT_EQ(menus.size(), 1u);
    const std::vector<Item>& m = menus[0];
    // Two recent colours, a separator, the copy submenu, four palette commands, a separator and
    // the line about the key make ten.
    ASSERT_EQ(m.size(), 10u);
    // "= &H" shows as written: its ampersand is no access key.
    EXPECT_EQ(m[0].text, "= &&H996633, greyish blue");
    EXPECT_EQ(m[1].text, "= &&H1000FF, vivid red");
    EXPECT_TRUE(m[0].bitmap && m[1].bitmap);
    EXPECT_EQ(swatches, (std::vector<COLORREF>{RGB(0x33, 0x66, 0x99), RGB(0xFF, 0, 0x10)}));
    EXPECT_TRUE(m[2].separator);
    EXPECT_EQ(m[3].text, "Copy &as");
    ASSERT_EQ(m[3].sub.size(), 10u);
    // The submenu shows the current colour, here the white the window starts with, not a recent
    // one. The part after the tab is the menu's right-hand column.
    EXPECT_EQ(m[3].sub[0].text, "CSS &hex\t#ffffff");
    EXPECT_EQ(m[3].sub[4].text, "&Programming (= &&H)\t= &&HFFFFFF");
    const char* palette[] = {"Copy recent colours as &CSS", "Copy recent colours as &GIMP palette",
                             "&Save recent colours as...", "C&lear recent colours"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m[4 + i].text, palette[i]);
        EXPECT_FALSE(m[4 + i].grayed);
    }
    EXPECT_TRUE(m[8].separator);
    EXPECT_EQ(m[9].text, "Pick from anywhere: Ctrl+Alt+Shift+F24");
    EXPECT_TRUE(m[9].grayed);
    // At the click, in screen pixels.
    POINT click{3, 4};
    // Mouse messages carry client coordinates and the menu call takes screen coordinates, so the
    // expected point is converted the same way.
    ClientToScreen(swatch(), &click);
    EXPECT_EQ(where.x, click.x);
    EXPECT_EQ(where.y, click.y);
    // With this flag the call returns the chosen id instead of posting a command, which is what
    // the replaced function imitates.
    EXPECT_TRUE(flags & TPM_RETURNCMD);
    EXPECT_EQ(menuOwner, form->hwnd());
    EXPECT_FALSE(excluded);
    // A right click elsewhere in the window is not the swatch's.
    PostMessageA(form->control(FrmMain::Command1).hwnd(), WM_RBUTTONUP, 0, MAKELPARAM(3, 4));
    settle();
    EXPECT_EQ(menus.size(), 1u);
}

TEST_F(ColourMenu, ChoosingARecentColourMakesItTheCurrentOne) {
    store.setString("History", "#336699,#FF0010", "Options");
    start();
    // Ids run on from kRecentFirst in list order, so one more is the second colour, #FF0010.
    rightClickAndChoose(colour_menu::kRecentFirst + 1);
    EXPECT_EQ(form->currentColor(), RGB(0xFF, 0, 0x10));
    EXPECT_EQ(text(), "1000FF");
    EXPECT_EQ(store.getString("History", "Options"), "#336699,#FF0010") << "browsing the list reorders nothing";
}

TEST_F(ColourMenu, CopyAsPutsEachFormatOnTheClipboardAsUnicodeAndAnsiText) {
    start();
    form->control(FrmMain::Picture1).setBackColor(RGB(0, 0, 255));
    form->UpdateText();
    // In the order of the ids from kCopyAsFirst. Pure blue shows up any swap of red and blue: the
    // CSS forms end in ff, while the forms with blue first give FF0000, which is 255 * 65536 =
    // 16711680 in decimal and 77600000 in octal.
    const char* expected[] = {"#0000ff",
                              "rgb(0, 0, 255)",
                              "hsl(240, 100%, 50%)",
                              "oklch(0.452 0.313 264.05)",
                              "= &HFF0000",
                              "=\"#FF0000\"",
                              "FF0000",
                              "16711680",
                              " 77600000",
                              " 0, 0, 255"};
    for (UINT i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i]);
        putOtherText();
        rightClickAndChoose(colour_menu::kCopyAsFirst + i);
        EXPECT_EQ(clipboardText(CF_UNICODETEXT), expected[i]);
        EXPECT_EQ(clipboardText(CF_TEXT), expected[i]);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ColourMenu, TheRecentColoursCopySaveAndClear) {
    store.setString("History", "#336699,#FF0010", "Options");
    start();
    rightClickAndChoose(colour_menu::kCopyCss);
    EXPECT_EQ(clipboardText(CF_UNICODETEXT), ":root {\n  --colour-1: #336699;\n  --colour-2: #ff0010;\n}\n");
    rightClickAndChoose(colour_menu::kCopyGimp);
    // Each channel is padded to three places: 0x33, 0x66 and 0x99 become 51, 102 and 153, and a
    // zero keeps its column.
    const std::string gimp =
        "GIMP Palette\nName: Ravlin recent colours\nColumns: 0\n#\n"
        " 51 102 153\t#336699\n255   0  16\t#ff0010\n";
    EXPECT_EQ(clipboardText(CF_UNICODETEXT), gimp);

    // Saved into a folder named in another script, by the type chosen.
    testing_support::TempFolder temp("ravlin-save");
    const std::wstring folder = std::filesystem::path(temp.path()).wstring() + L"\\\x0446\x0432\x0435\x0442";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    // No extension is given and the replaced dialog adds none, so the .css found below comes from
    // the window, following the chosen type and not the default extension gpl.
    saveAs = folder + L"\\mine";
    saveType = 2;
    rightClickAndChoose(colour_menu::kSaveRecent);
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].hwndOwner, form->hwnd());
    EXPECT_EQ(std::wstring(dialogs[0].lpstrDefExt), L"gpl");
    EXPECT_TRUE(dialogs[0].Flags & OFN_OVERWRITEPROMPT);
    EXPECT_EQ(dialogs[0].nFilterIndex, 1u);
    EXPECT_EQ(suggested, L"recent colours");
    EXPECT_EQ(fileText(folder + L"\\mine.css"), ":root {\n  --colour-1: #336699;\n  --colour-2: #ff0010;\n}\n");
    saveAs = folder + L"\\palette.gpl";
    saveType = 1;
    rightClickAndChoose(colour_menu::kSaveRecent);
    EXPECT_EQ(fileText(saveAs), gimp);
    // A folder that is not there: said once, nothing else.
    saveAs = folder + L"\\gone\\x.gpl";
    rightClickAndChoose(colour_menu::kSaveRecent);
    // The count also shows that the two saves before this one raised no message.
    ASSERT_EQ(boxes.size(), 1u);
    // Only the start is compared, so the rest of the message may say what it likes about the
    // cause.
    EXPECT_EQ(boxes[0].rfind("The recent colours could not be saved.", 0), 0u) << boxes[0];
    // Cancelled: nothing written, nothing said.
    saveAs.clear();
    rightClickAndChoose(colour_menu::kSaveRecent);
    EXPECT_EQ(boxes.size(), 1u);

    rightClickAndChoose(colour_menu::kClearRecent);
    // Clearing leaves an empty value, which differs from the "<absent>" read when nothing was ever
    // stored.
    EXPECT_EQ(store.getString("History", "Options"), "");
    rightClickAndChoose(0);
    const std::vector<Item>& m = menus.back();
    EXPECT_EQ(m[0].text, "No recent colours");
    EXPECT_TRUE(m[0].grayed);
    EXPECT_FALSE(m[0].bitmap);
    // The single placeholder takes the place of the colours, so the separator is at 1, the copy
    // submenu at 2 and the four palette commands at 3 to 6.
    for (int i = 3; i < 7; ++i) EXPECT_TRUE(m[i].grayed) << m[i].text;
}

TEST_F(ColourMenu, TheMenuKeyOpensTheMenuUnderTheSwatch) {
    start();
    form->control(FrmMain::Picture1).setBackColor(RGB(0x33, 0x66, 0x99));
    form->UpdateText();
    putOtherText();
    // Set directly, because this menu is opened by a key and not through rightClickAndChoose.
    answer = colour_menu::kCopyAsFirst;  // CSS hex
    form->control(FrmMain::Picture1).setFocus();
    pressKey(VK_APPS, swatch());
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(clipboardText(CF_UNICODETEXT), "#336699");
    RECT r{};
    GetWindowRect(swatch(), &r);
    EXPECT_EQ(where.x, r.left);
    EXPECT_EQ(where.y, r.bottom);
    EXPECT_TRUE(excluded) << "the menu keeps clear of the swatch";
}

TEST_F(ColourMenu, TheSystemWideKeyAndWhatTheMenuSaysOfIt) {
    const struct {
        const char* stored;
        picker::hotkey::State state;
        const char* line;
    } cases[] = {
        {"ctrl+alt+shift+f24", picker::hotkey::State::Working, "Pick from anywhere: Ctrl+Alt+Shift+F24"},
        {"none", picker::hotkey::State::Off, "Pick from anywhere: off"},
        {"Shift+P", picker::hotkey::State::Invalid, "Pick from anywhere: \"Shift+P\" is not a key"},
        {"Ctrl+Alt+Shift+F23", picker::hotkey::State::Taken,
         "Pick from anywhere: Ctrl+Alt+Shift+F23 is taken by another program"},
    };
    // Another window holds one key before ravlin starts.
    HWND holder = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // A combination can be registered only once in the whole system, so ravlin's own attempt at
    // this one fails and the menu has to say so.
    ASSERT_TRUE(RegisterHotKey(holder, 7, MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F23));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store.setString("Hotkey", c.stored, "Options");
        start();
        EXPECT_EQ(form->systemWideKey().state(), c.state);
        rightClickAndChoose(0);
        // The key's line is the last in the menu. A valid key is shown in its standard spelling
        // whatever the case stored, an invalid one in quotes as it was stored.
        EXPECT_EQ(menus.back().back().text, c.line);
        // The old window must go before the next start(), or both would exist while the new one
        // sets up its key.
        form.reset();
    }
    UnregisterHotKey(holder, 7);
    DestroyWindow(holder);
    // Nothing stored: the default key.
    util::OpenedKey options = util::openKey(HKEY_CURRENT_USER, (store.path() + "\\Options").c_str(), KEY_SET_VALUE);
    // SetUp and the loop both stored a value, so it has to be removed for the default to apply.
    RegDeleteValueA(options.key.get(), "Hotkey");
    start();
    // Only the key's text is checked, since the desktop may already hold this combination.
    EXPECT_EQ(form->systemWideKey().keyText(), "Win+Shift+P");
}

TEST_F(ColourMenu, TheKeyBringsTheWindowBackSamplingAndEscOrEnterEndIt) {
    start();
    const COLORREF before = RGB(0x12, 0x34, 0x56);
    form->control(FrmMain::Picture1).setBackColor(before);
    form->UpdateText();
    // Minimised first, so that the key has something to restore.
    ShowWindow(form->hwnd(), SW_MINIMIZE);
    settle();
    // Posting the message reaches the same handler as a real press, without depending on the
    // keyboard or the registration.
    PostMessageA(form->hwnd(), WM_HOTKEY, picker::SystemWideKey::kId, 0);
    settle();
    EXPECT_FALSE(IsIconic(form->hwnd()));
    ASSERT_FALSE(foregrounds.empty());
    EXPECT_EQ(foregrounds.back(), form->hwnd());
    EXPECT_TRUE(form->Timer1().enabled());
    EXPECT_TRUE(form->pickingFromKey());
    ASSERT_NE(form->clickCatcher(), nullptr);
    EXPECT_TRUE(form->clickCatcher()->catching());
    EXPECT_TRUE(form->loupe().shown());
    pressKey(VK_ESCAPE, form->control(FrmMain::Text1).hwnd());
    EXPECT_FALSE(form->Timer1().enabled());
    EXPECT_FALSE(form->pickingFromKey());
    EXPECT_EQ(form->clickCatcher(), nullptr);
    EXPECT_FALSE(form->loupe().shown());
    // Esc gives back the colour from before the sampling and, as the next line checks, records
    // nothing.
    EXPECT_EQ(form->currentColor(), static_cast<int32_t>(before));
    EXPECT_EQ(store.getString("History", "Options"), "<absent>");

    // Enter picks the pixel under the pointer: here the swatch's own.
    RECT r{};
    GetWindowRect(swatch(), &r);
    // The pointer rests on a pixel that already has the current colour, so the colour alone would
    // prove nothing; the history entry and the clipboard text show that Enter picked.
    testing_support::moveCursor((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    putOtherText();
    PostMessageA(form->hwnd(), WM_HOTKEY, picker::SystemWideKey::kId, 0);
    settle();
    ASSERT_TRUE(form->pickingFromKey());
    pressKey(VK_RETURN, form->control(FrmMain::Text1).hwnd());
    EXPECT_FALSE(form->Timer1().enabled());
    EXPECT_FALSE(form->pickingFromKey());
    EXPECT_EQ(form->currentColor(), static_cast<int32_t>(before));
    EXPECT_EQ(store.getString("History", "Options"), "#123456");
    // The clipboard gets the window's own notation, blue first: #123456 becomes 563412.
    EXPECT_EQ(clipboardText(CF_UNICODETEXT), "563412");

    // While F2 samples, the key picks; Enter and Esc stay the window's.
    pressKey(VK_F2, form->control(FrmMain::Text1).hwnd());
    ASSERT_TRUE(form->Timer1().enabled());
    EXPECT_FALSE(form->pickingFromKey());
    EXPECT_EQ(form->clickCatcher(), nullptr) << "clicks go where they always went";
    pressKey(VK_ESCAPE, form->control(FrmMain::Text1).hwnd());
    EXPECT_TRUE(form->Timer1().enabled());
    PostMessageA(form->hwnd(), WM_HOTKEY, picker::SystemWideKey::kId, 0);
    settle();
    EXPECT_FALSE(form->Timer1().enabled());
}

TEST_F(ColourMenu, F2StoppingAndTheColourDialogsChoiceJoinTheRecentColours) {
    start();
    const HWND box = form->control(FrmMain::Text1).hwnd();
    form->control(FrmMain::Picture1).setBackColor(RGB(1, 2, 3));
    RECT r{};
    GetWindowRect(swatch(), &r);
    // With the pointer over the swatch the sampled pixel is the swatch's own colour, so the result
    // is the same however many ticks fall between the two presses.
    testing_support::moveCursor((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    pressKey(VK_F2, box);
    pressKey(VK_F2, box);
    EXPECT_EQ(store.getString("History", "Options"), "#010203");
    // Replaces the cancelling dialog from SetUp while the window is already running.
    effects::current().chooseColor = [](CHOOSECOLORA* cc) {
        cc->rgbResult = RGB(9, 8, 7);
        return TRUE;
    };
    form->Command1_Click();
    // The newest pick goes to the front and the older one moves back.
    EXPECT_EQ(store.getString("History", "Options"), "#090807,#010203");
    effects::current().chooseColor = [](CHOOSECOLORA*) { return FALSE; };
    form->Command1_Click();
    EXPECT_EQ(store.getString("History", "Options"), "#090807,#010203") << "a cancelled dialog picks nothing";
}
