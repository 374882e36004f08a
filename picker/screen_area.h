// The mean colour of a small square of the screen, read in one copy of the
// screen whatever the square's size.
#pragma once

#include "handles.h"
#include "win.h"

#include <cstdint>

namespace picker {

class ScreenArea {
public:
    ScreenArea() = default;
    ScreenArea(const ScreenArea&) = delete;
    ScreenArea& operator=(const ScreenArea&) = delete;
    ~ScreenArea();

    // The mean of the side by side square centred on that pixel of the
    // screen device context, over the part of it on the pixel's monitor;
    // CLR_INVALID when it cannot be read.
    COLORREF mean(HDC screen, POINT centre, int side);

private:
    struct DcClose {
        void operator()(HDC dc) const noexcept { DeleteDC(dc); }
    };
    util::UniqueHandle<HDC, DcClose> dc_;
    util::UniqueHandle<HBITMAP, util::GdiClose> bitmap_;
    HGDIOBJ old_ = nullptr;
    const std::uint32_t* bits_ = nullptr;
    int side_ = 0;
};

}  // namespace picker
