// Window placement in the z-order and the colour dialog.
#pragma once

#include "win.h"

namespace picker {

LONG SetOnTop(HWND form);
LONG SetNotOnTop(HWND form);
// The colour picked in the common colour dialog, or black when it was cancelled.
COLORREF ShowColorDialog(HWND owner);

}  // namespace picker
