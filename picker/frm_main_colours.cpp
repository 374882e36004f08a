// The main window's recent colours, its colour menu and picking from
// anywhere: the parts of the window that remember and hand out colours.
#include "appearance.h"
#include "clipboard.h"
#include "colour_formats.h"
#include "colour_menu.h"
#include "effects.h"
#include "frm_main.h"

namespace picker {

namespace {

// The click catcher's report of a pick: the screen point in wParam, lParam.
constexpr UINT kPicked = WM_APP + 29;

std::string systemText(DWORD error) {
    char* text = nullptr;
    const DWORD n =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string s = n && text ? std::string(text, n) : "Error " + std::to_string(error) + ".";
    LocalFree(text);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The whole text in one file, replacing what was there; 0 or the error.
DWORD writeFile(const std::wstring& path, const std::string& text) {
    const util::UniqueKernelHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return GetLastError();
    DWORD written = 0;
    if (!WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) return GetLastError();
    return written == text.size() ? 0 : ERROR_WRITE_FAULT;
}

}  // namespace

void FrmMain::registerSystemKey() { systemKey_.apply(hwnd(), get("Hotkey", hotkey::kDefaultText)); }

void FrmMain::stopSampling() {
    catcher_.reset();
    colourBeforePick_.reset();
    Timer1().setEnabled(false);
    showLoupeIfSampling();
}

void FrmMain::samplingStopped() {
    // F2 ends sampling however it began; what it leaves is a pick.
    stopSampling();
    recentColours().add(currentColor());
}

void FrmMain::systemKeyPressed() {
    // A window of this program that must be answered first (About, the
    // colour dialog) keeps the main window disabled: no picking then.
    if (!enabled()) return;
    POINT p{};
    if (Timer1().enabled()) {
        if (GetCursorPos(&p)) pickAt(p);
        return;
    }
    if (IsIconic(hwnd())) ShowWindow(hwnd(), SW_RESTORE);
    effects::current().setForegroundWindow(hwnd());
    colourBeforePick_ = currentColor();
    catcher_ = std::make_unique<ClickCatcher>(hwnd(), kPicked);
    Timer1().setEnabled(true);
    showLoupeIfSampling();
    Timer1_Timer();
}

void FrmMain::pickAt(POINT at) {
    COLORREF pixel = CLR_INVALID;
    {
        util::WindowDC dc = util::WindowDC::ofWindow(GetDesktopWindow());
        if (dc) pixel = GetPixel(dc.get(), at.x, at.y);
    }
    stopSampling();
    if (pixel != CLR_INVALID) control(Picture1).setBackColor(pixel);
    UpdateText();
    recentColours().add(currentColor());
    copyText(control(Text1).text());
}

bool FrmMain::pickKeyDown(int key) {
    if (!pickingFromKey() || !Timer1().enabled()) return false;
    if (key == VK_RETURN) {
        POINT p{};
        if (GetCursorPos(&p)) pickAt(p);
        return true;
    }
    if (key == VK_ESCAPE) {
        const COLORREF before = *colourBeforePick_;
        stopSampling();
        control(Picture1).setBackColor(before);
        UpdateText();
        return true;
    }
    return false;
}

bool FrmMain::menuKeyReleased(int key) {
    // The menu key opens the colour menu wherever the keyboard is but in the
    // text box, which has an edit menu of its own. Not every system's
    // default handling turns the key into a menu request; taken here, it is
    // one request everywhere. (Shift+F10 is, at its press.)
    if (key != VK_APPS || GetFocus() == control(Text1).hwnd()) return false;
    openColourMenu(std::nullopt);
    return true;
}

std::optional<LRESULT> FrmMain::colourMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CONTEXTMENU: {
        // The text box keeps its own edit menu; a right click opens the
        // colour menu on the swatch only, the keyboard's menu key anywhere.
        const auto from = reinterpret_cast<HWND>(wp);
        if (from == control(Text1).hwnd()) return std::nullopt;
        const POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        const bool keyboard = at.x == -1 && at.y == -1;
        if (!keyboard && from != control(Picture1).hwnd()) return std::nullopt;
        openColourMenu(keyboard ? std::nullopt : std::optional<POINT>(at));
        return 0;
    }
    case WM_HOTKEY:
        if (wp != SystemWideKey::kId) return std::nullopt;
        systemKeyPressed();
        return 0;
    case kPicked:
        if (pickingFromKey()) pickAt(POINT{static_cast<LONG>(wp), static_cast<LONG>(lp)});
        return 0;
    case WM_DESTROY:
        catcher_.reset();
        systemKey_.release();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void FrmMain::openColourMenu(std::optional<POINT> at) {
    const std::vector<COLORREF> recent = recentColours().history();
    const colour_menu::Built built =
        colour_menu::build(recent, get("Style", "2"), static_cast<COLORREF>(currentColor()), systemKey_.statusLine(),
                           ui::metricAt(SM_CXSMICON, dpi()), appearance::sysColor(COLOR_MENUTEXT));
    if (!built.menu) return;
    // From the keyboard the menu opens under the swatch, never over it.
    TPMPARAMS params{};
    params.cbSize = sizeof params;
    GetWindowRect(control(Picture1).hwnd(), &params.rcExclude);
    const POINT p = at.value_or(POINT{params.rcExclude.left, params.rcExclude.bottom});
    const UINT flags = TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_VERTICAL;
    const BOOL id =
        effects::current().trackPopupMenuEx(built.menu.get(), flags, p.x, p.y, hwnd(), at ? nullptr : &params);
    if (id > 0) colourMenuCommand(static_cast<UINT>(id), recent);
}

void FrmMain::colourMenuCommand(UINT id, const std::vector<COLORREF>& recent) {
    using namespace colour_menu;
    const auto current = static_cast<COLORREF>(currentColor());
    if (id >= kRecentFirst && id - kRecentFirst < recent.size()) {
        // As the colour dialog's choice does.
        control(Picture1).setBackColor(recent[id - kRecentFirst]);
        UpdateText();
        return;
    }
    const auto choices = formats::copyChoices(current);
    if (id >= kCopyAsFirst && id - kCopyAsFirst < choices.size()) {
        copyText(choices[id - kCopyAsFirst].text);
        return;
    }
    switch (id) {
    case kCopyCss:
        copyText(formats::cssPalette(recent));
        break;
    case kCopyGimp:
        copyText(formats::gimpPalette(recent));
        break;
    case kSaveRecent:
        saveRecentColours(recent);
        break;
    case kClearRecent:
        recentColours().clear();
        break;
    default:
        break;
    }
}

void FrmMain::copyText(const std::string& text) {
    if (putOnClipboard(hwnd(), text)) return;
    effects::current().messageBox(hwnd(), "Another program is using the clipboard: nothing was copied.", "Ravlin",
                                  MB_OK | MB_ICONWARNING);
}

void FrmMain::saveRecentColours(const std::vector<COLORREF>& recent) {
    std::wstring file(4096, L'\0');
    const std::wstring suggested = L"recent colours";
    file.replace(0, suggested.size(), suggested);
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd();
    ofn.lpstrFilter = colour_menu::kSaveFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    // The dialog adds the chosen type's extension to a name without one,
    // and asks before replacing a file under the name it then has.
    ofn.lpstrDefExt = L"gpl";
    ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!effects::current().getSaveFileName(&ofn)) return;
    const colour_menu::PaletteKind kind = colour_menu::kindOfFilter(ofn.nFilterIndex);
    // The dialog leaves the name in a buffer that ends at its first NUL.
    const std::wstring path = colour_menu::withExtension(file.substr(0, file.find(L'\0')), kind);
    const std::string text =
        kind == colour_menu::PaletteKind::Css ? formats::cssPalette(recent) : formats::gimpPalette(recent);
    if (const DWORD error = writeFile(path, text))
        effects::current().messageBox(hwnd(), ("The recent colours could not be saved. " + systemText(error)).c_str(),
                                      "Ravlin", MB_OK | MB_ICONWARNING);
}

}  // namespace picker
