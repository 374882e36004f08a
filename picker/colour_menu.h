// The colour menu of the swatch: recent colours, "Copy as", the palette
// commands and the system-wide key's line. The menu is built from plain
// data; what a command does is the main window's.
#pragma once

#include "handles.h"
#include "win.h"

#include <span>
#include <string>
#include <vector>

namespace picker::colour_menu {

// Command ids: the recent colours and the "Copy as" choices count up from
// their first.
enum : UINT {
    kRecentFirst = 0x100,
    kCopyAsFirst = 0x200,
    kCopyCss = 0x300,
    kCopyGimp,
    kSaveRecent,
    kClearRecent,
    kKeyLine,
};

// A text as a menu shows it: "&" is no access key.
std::string menuText(const std::string& text);
// What a recent colour's item says, and so what a screen reader reads for
// it: the colour in the current notation and its name in words.
std::string recentItemName(COLORREF c, const std::string& style);

using UniqueBitmap = util::UniqueHandle<HBITMAP, util::GdiClose>;

struct Built {
    util::UniqueMenu menu;
    // The recent colours' swatches, kept until the menu has closed.
    std::vector<UniqueBitmap> swatches;
};
// The menu for these recent colours (newest first) and the current colour,
// in the notation of `style`, each recent colour with a swatch of
// `swatchPixels` square framed in `frame`.
Built build(std::span<const COLORREF> recent, const std::string& style, COLORREF current, const std::string& keyLine,
            int swatchPixels, COLORREF frame);

// The save dialog's types, in its order (its index counts from 1).
enum class PaletteKind { Gimp = 1, Css = 2 };
constexpr const wchar_t kSaveFilter[] = L"GIMP palette (*.gpl)\0*.gpl\0CSS custom properties (*.css)\0*.css\0";
PaletteKind kindOfFilter(DWORD filterIndex);
// The name chosen, with the type's extension added when it has none.
std::wstring withExtension(const std::wstring& path, PaletteKind kind);

}  // namespace picker::colour_menu
