#include "tray_icon.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace tray {

#if defined(__i386__) || defined(_M_IX86)
static_assert(kRecordSize == 88, "the first-generation record is 88 bytes on 32-bit Windows");
#endif
static_assert(sizeof(NOTIFYICONDATAA{}.szTip) >= 64, "the tooltip field holds 64 bytes");

namespace {

// How many bytes of the text fit before the NUL without splitting a character.
size_t fittingBytes(std::string_view text, UINT codePage) {
    if (text.size() <= static_cast<size_t>(kTipChars)) return text.size();
    size_t used = 0;
    while (used < text.size()) {
        const bool lead = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(text[used])) != FALSE;
        const size_t step = (lead && used + 1 < text.size()) ? 2 : 1;
        if (used + step > static_cast<size_t>(kTipChars)) break;
        used += step;
    }
    return used;
}

NOTIFYICONDATAA identity(HWND owner, UINT flags) {
    NOTIFYICONDATAA d;
    std::memset(&d, 0, sizeof d);
    d.cbSize = kRecordSize;
    d.hWnd = owner;
    d.uID = kIconId;
    d.uFlags = flags;
    return d;
}

}  // namespace

void fillTip(std::span<char, 64> field, std::string_view text, UINT codePage) {
    std::fill(field.begin(), field.end(), ' ');
    const size_t n = fittingBytes(text, codePage);
    std::copy_n(text.data(), n, field.begin());
    field[n] = '\0';
}

NOTIFYICONDATAA addRecord(HWND owner, HICON icon, std::string_view tip) {
    NOTIFYICONDATAA d = identity(owner, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    d.uCallbackMessage = kCallbackMessage;
    d.hIcon = icon;
    fillTip(std::span<char, 64>(d.szTip, 64), tip);
    return d;
}

NOTIFYICONDATAA iconRecord(HWND owner, HICON icon) {
    NOTIFYICONDATAA d = identity(owner, NIF_ICON);
    d.hIcon = icon;
    return d;
}

NOTIFYICONDATAA tipRecord(HWND owner, std::string_view tip) {
    NOTIFYICONDATAA d = identity(owner, NIF_TIP);
    fillTip(std::span<char, 64>(d.szTip, 64), tip);
    return d;
}

NOTIFYICONDATAA deleteRecord(HWND owner) { return identity(owner, 0); }

FlashStep flashStep(bool flashTicked, bool chosenShown) {
    if (flashTicked && chosenShown) return {FlashIcon::Gray, false};
    if (!chosenShown) return {FlashIcon::Chosen, true};
    return {FlashIcon::None, true};
}

IconAction IconClicks::report(LPARAM lParam) {
    // Only the low word: the high word is zero for this kind of icon.
    switch (LOWORD(static_cast<DWORD_PTR>(lParam))) {
    case WM_LBUTTONDOWN:
        doubleClickRelease_ = false;
        return IconAction::None;
    case WM_LBUTTONUP:
        if (doubleClickRelease_) {
            doubleClickRelease_ = false;
            return IconAction::None;
        }
        waiting_ = true;
        return IconAction::None;
    case WM_RBUTTONUP:
        waiting_ = false;
        return IconAction::OpenMenu;
    case WM_LBUTTONDBLCLK:
        waiting_ = false;
        doubleClickRelease_ = true;
        return IconAction::ShowWindow;
    default:  // moves, other presses and anything else
        return IconAction::None;
    }
}

IconAction IconClicks::waitOver() {
    if (!waiting_) return IconAction::None;
    waiting_ = false;
    return IconAction::OpenMenu;
}

}  // namespace tray
