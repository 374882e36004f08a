#include "mouse_hook.h"

#include "effects.h"

namespace picker {

#if !defined(_WIN64)
static_assert(sizeof(CHOOSECOLORA) == 36, "the dialog record of 32-bit Windows");
#endif

LONG SetOnTop(HWND form) { return SetWindowPos(form, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

LONG SetNotOnTop(HWND form) { return SetWindowPos(form, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

COLORREF ShowColorDialog(HWND owner, std::array<COLORREF, 16>& custom, bool* chosen) {
    CHOOSECOLORA cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.lpCustColors = custom.data();
    const bool ok = effects::current().chooseColor(&cc) != FALSE;
    if (chosen) *chosen = ok;
    return ok ? cc.rgbResult : 0;
}

}  // namespace picker
