// The mean colour of a small square of the screen, read in one copy of the
// screen whatever the square's size.
#pragma once

#include "screen_dib.h"
#include "win.h"

#include <optional>

namespace picker {

class ScreenArea {
public:
    // The mean of the side by side square centred on that pixel of the
    // screen device context, over the part of it on the pixel's monitor;
    // CLR_INVALID when it cannot be read.
    COLORREF mean(HDC screen, POINT centre, int side);
    // The displays changed: the monitor the squares were on is asked again.
    void forgetMonitor() { monitor_.reset(); }

private:
    util::ScreenDib dib_;
    // The monitor the last square was on, asked of the system again only for
    // a pixel off it: ten times a second, the same answer.
    std::optional<RECT> monitor_;
};

}  // namespace picker
