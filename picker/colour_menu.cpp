#include "colour_menu.h"

#include "colour_formats.h"
#include "colour_names.h"
#include "notation.h"

namespace picker::colour_menu {

namespace {

void append(HMENU menu, UINT id, const std::string& caption, UINT state = MFS_ENABLED, HMENU sub = nullptr,
            HBITMAP bitmap = nullptr) {
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | (sub ? MIIM_SUBMENU : 0U) | (bitmap ? MIIM_BITMAP : 0U);
    item.wID = id;
    item.fState = state;
    item.hSubMenu = sub;
    item.hbmpItem = bitmap;
    std::string text = caption;
    item.dwTypeData = text.data();
    InsertMenuItemA(menu, GetMenuItemCount(menu), TRUE, &item);
}

void separator(HMENU menu) {
    MENUITEMINFOA item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE;
    item.fType = MFT_SEPARATOR;
    InsertMenuItemA(menu, GetMenuItemCount(menu), TRUE, &item);
}

UniqueBitmap swatch(COLORREF c, int size, COLORREF frame) {
    const util::WindowDC screen = util::WindowDC::ofClient(nullptr);
    UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), size, size));
    const HDC dc = CreateCompatibleDC(screen.get());
    if (!bitmap || !dc) {
        if (dc) DeleteDC(dc);
        return {};
    }
    {
        util::SelectObjectScope selected(dc, bitmap.get());
        // Framed, so that a colour like the menu's own still shows its edge.
        RECT r{0, 0, size, size};
        SetBkColor(dc, frame);
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        InflateRect(&r, -1, -1);
        SetBkColor(dc, c);
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    }
    DeleteDC(dc);
    return bitmap;
}

}  // namespace

std::string menuText(const std::string& text) {
    std::string t;
    for (const char ch : text) {
        if (ch == '&') t += '&';
        t += ch;
    }
    return t;
}

std::string recentItemName(COLORREF c, const std::string& style) {
    return notationText(style, static_cast<int32_t>(c)) + ", " + colourName(c);
}

Built build(std::span<const COLORREF> recent, const std::string& style, COLORREF current, const std::string& keyLine,
            int swatchPixels, COLORREF frame) {
    Built built;
    built.menu.reset(CreatePopupMenu());
    const HMENU menu = built.menu.get();
    if (!menu) return built;
    UINT id = kRecentFirst;
    for (const COLORREF c : recent) {
        built.swatches.push_back(swatch(c, swatchPixels, frame));
        append(menu, id++, menuText(recentItemName(c, style)), MFS_ENABLED, nullptr, built.swatches.back().get());
    }
    if (recent.empty()) append(menu, kRecentFirst, "No recent colours", MFS_GRAYED);
    separator(menu);
    // The submenu belongs to the menu once inserted.
    const HMENU copyAs = CreatePopupMenu();
    if (copyAs) {
        UINT choice = kCopyAsFirst;
        for (const auto& c : formats::copyChoices(current))
            append(copyAs, choice++, c.caption + "\t" + menuText(c.text));
        append(menu, 0, "Copy &as", MFS_ENABLED, copyAs);
    }
    const UINT palette = recent.empty() ? MFS_GRAYED : MFS_ENABLED;
    append(menu, kCopyCss, "Copy recent colours as &CSS", palette);
    append(menu, kCopyGimp, "Copy recent colours as &GIMP palette", palette);
    append(menu, kSaveRecent, "&Save recent colours as...", palette);
    append(menu, kClearRecent, "C&lear recent colours", palette);
    separator(menu);
    append(menu, kKeyLine, menuText(keyLine), MFS_GRAYED);
    return built;
}

PaletteKind kindOfFilter(DWORD filterIndex) { return filterIndex == 2 ? PaletteKind::Css : PaletteKind::Gimp; }

std::wstring withExtension(const std::wstring& path, PaletteKind kind) {
    const auto slash = path.find_last_of(L"\\/");
    const auto dot = path.rfind(L'.');
    if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) return path;
    return path + (kind == PaletteKind::Css ? L".css" : L".gpl");
}

}  // namespace picker::colour_menu
