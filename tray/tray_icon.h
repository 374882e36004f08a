// What the notification icon needs that involves no window: the records
// handed to Shell_NotifyIconA, the tooltip field, one step of the flash and
// the decoding of the shell's mouse notifications.
#pragma once

#include "win.h"

#include <span>
#include <string_view>

namespace tray {

// The pair (owner window, kIconId) names the icon to the shell.
constexpr UINT kIconId = 9999;
// The shell reports mouse activity over the icon with this message; it is the
// number of WM_LBUTTONDOWN, so the owner sees every report as a button press.
constexpr UINT kCallbackMessage = WM_LBUTTONDOWN;
// The text box holds at most this much, so the terminating NUL always fits.
constexpr int kTipChars = 63;

// Only the first-generation part of the record is ever sent; on i686 it is the
// 88 bytes the shell of every Windows version understands.
constexpr DWORD kRecordSize = NOTIFYICONDATAA_V1_SIZE;

// Fills the 64-byte tooltip field: the text, one NUL, then spaces. A text the
// field cannot hold with its NUL is cut at 63 bytes, never inside a
// double-byte character of the given code page.
void fillTip(std::span<char, 64> field, std::string_view text, UINT codePage = CP_ACP);

// Fresh records, zero wherever the call names nothing.
NOTIFYICONDATAA addRecord(HWND owner, HICON icon, std::string_view tip);  // message, icon, tip
NOTIFYICONDATAA iconRecord(HWND owner, HICON icon);                       // icon only
NOTIFYICONDATAA tipRecord(HWND owner, std::string_view tip);              // tip only
NOTIFYICONDATAA deleteRecord(HWND owner);                                 // identity only

// One tick of the flash timer.
enum class FlashIcon { None, Gray, Chosen };
struct FlashStep {
    FlashIcon show;
    bool chosenShownAfter;
};
FlashStep flashStep(bool flashTicked, bool chosenShown);

// What the shell's reports about the icon ask for. lParam carries the mouse
// message that happened over the icon in its low word.
enum class IconAction { None, OpenMenu, ShowWindow };

// Tells a click from a double-click as notification icons on Windows do: a
// left release opens the menu only once the double-click time has passed
// without a double-click, for a menu opened at once would be under the second
// click. A right release opens it at once.
class IconClicks {
public:
    IconAction report(LPARAM lParam);
    // The double-click time has passed since the wait began.
    IconAction waitOver();
    // A left click is waiting to see whether a double-click follows.
    bool waiting() const { return waiting_; }

private:
    bool waiting_ = false;
    // The release that ends a double-click is no new click.
    bool doubleClickRelease_ = false;
};

}  // namespace tray
