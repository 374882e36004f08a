// Window placement in the z-order and the colour dialog.
#pragma once

#include "win.h"

#include <array>

namespace picker {

LONG SetOnTop(HWND form);
LONG SetNotOnTop(HWND form);
// The colour picked in the common colour dialog, or black when it was
// cancelled. The dialog offers the given custom colours and leaves there
// what the user made of them; `chosen` tells whether a colour was chosen.
COLORREF ShowColorDialog(HWND owner, std::array<COLORREF, 16>& custom, bool* chosen = nullptr);

}  // namespace picker
