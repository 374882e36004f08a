// Text put on the clipboard as Unicode; the system derives the ANSI text
// (and the OEM one) for programs that ask for those.
#pragma once

#include "win.h"

#include <string>

namespace picker {

// False when the clipboard stayed busy with another program or the text
// could not be placed there.
bool putOnClipboard(HWND owner, const std::string& utf8);

}  // namespace picker
