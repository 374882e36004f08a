#include "general_calls.h"

#include "effects.h"
#include "module_path.h"
#include "system_calls.h"
#include "units.h"

#include <mmsystem.h>

#include <climits>
#include <cmath>
#include <cstddef>

namespace GeneralCalls {
namespace {

std::size_t trimmedLength(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return 0;
    return text.find_last_not_of(' ') - first + 1;
}

// 1-based position of the separator, 0 when absent. The scan starts at the
// trimmed length but indexes the untrimmed text; callers rely on exactly this
// (leading spaces hide the last characters from the search).
std::size_t findFromEnd(const std::string& text, char separator) {
    for (std::size_t position = trimmedLength(text); position >= 1; --position) {
        if (text[position - 1] == separator) return position;
    }
    return 0;
}

}  // namespace

std::string GetFileName(const std::string& text) { return text.substr(findFromEnd(text, '\\')); }

std::string GetFolderPath(const std::string& text) { return text.substr(0, findFromEnd(text, '\\')); }

std::string RemoveExtension(const std::string& text) {
    const std::size_t dot = findFromEnd(text, '.');
    // Without a '.' there is no extension to strip, so nothing is lost.
    if (dot == 0) return text;
    return text.substr(0, dot - 1);
}

std::string appFolderOf(const std::string& exePath) {
    const std::size_t slash = exePath.rfind('\\');
    // A bare name has no folder; "\" would wrongly mean the drive root.
    if (slash == std::string::npos) return "";
    // Keeping the backslash itself covers both "C:\dir\x.exe" -> "C:\dir\"
    // and a drive-root program "C:\x.exe" -> "C:\".
    return exePath.substr(0, slash + 1);
}

std::string AppFolder() {
    const std::string path = util::modulePath();
    return path.empty() ? "" : appFolderOf(path);
}

std::int32_t PlaySoundFile(const std::string& name, std::int16_t wait) {
    const std::string path = AppFolder() + "Sounds\\" + name;
    const UINT flags = wait == -1 ? SND_SYNC : SND_ASYNC;
    return static_cast<std::int32_t>(effects::current().playSound(path.c_str(), flags));
}

TwipsPerPixel screenTwipsPerPixel() {
    return TwipsPerPixel{1440.0 / ui::screenDpi(LOGPIXELSX), 1440.0 / ui::screenDpi(LOGPIXELSY)};
}

int twipsToPixels(double twips, double twipsPerPixel) { return ui::roundHalfToEven(twips / twipsPerPixel); }

void SetFormTopmost(HWND hwnd, std::int16_t topmost, TwipsPerPixel twipsPerPixel) {
    // Screen coordinates, which is what SetWindowPos expects for the
    // top-level windows this is meant for.
    RECT outer{};
    if (!GetWindowRect(hwnd, &outer)) return;
    const double leftTwips = outer.left * twipsPerPixel.x;
    const double topTwips = outer.top * twipsPerPixel.y;
    const double widthTwips = (outer.right - outer.left) * twipsPerPixel.x;
    const double heightTwips = (outer.bottom - outer.top) * twipsPerPixel.y;
    const HWND insertAfter = topmost != 0 ? HWND_TOPMOST : HWND_NOTOPMOST;
    SetWindowPos(hwnd, insertAfter, twipsToPixels(leftTwips, twipsPerPixel.x), twipsToPixels(topTwips, twipsPerPixel.y),
                 twipsToPixels(widthTwips, twipsPerPixel.x), twipsToPixels(heightTwips, twipsPerPixel.y),
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void SetFormTopmost(HWND hwnd, std::int16_t topmost) { SetFormTopmost(hwnd, topmost, screenTwipsPerPixel()); }

}  // namespace GeneralCalls
