#include "window_dpi.h"

#include "units.h"

namespace ui {

void WindowDpi::created() {
    monitor_ = window_.currentMonitor();
    if (const int own = window_.systemDpiOfWindow(); own != dpi_) {
        dpi_ = own;
        window_.setFrame(window_.frameSizeAt(dpi_), nullptr);
    }
}

std::optional<LRESULT> WindowDpi::handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case kGetDpiScaledSize: {
        // The system asks before a move to a monitor of another DPI; the
        // answer is the size the window will take there, so that the
        // rectangle it then suggests is exact. No answer for a DPI that is
        // none: the system then scales as it would for any window.
        if (!plausibleDpi(LOWORD(wp)) || !lp) return FALSE;
        *reinterpret_cast<SIZE*>(lp) = window_.frameSizeAt(LOWORD(wp));
        return TRUE;
    }
    case kDpiChanged: {
        // A DPI that no monitor has comes from a stray message: ignored.
        if (!plausibleDpi(LOWORD(wp))) return 0;
        if (!lp) {
            change(LOWORD(wp), nullptr);
            return 0;
        }
        const auto* suggested = reinterpret_cast<const RECT*>(lp);
        const POINT at{suggested->left, suggested->top};
        change(LOWORD(wp), &at);
        return 0;
    }
    case WM_WINDOWPOSCHANGED:
        positionChanged();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

void WindowDpi::change(int dpi, const POINT* at) {
    dpi_ = dpi;
    changing_ = true;
    // A minimised or maximised window keeps the place the system gives it,
    // and takes its size for the new DPI when it is restored.
    frameStale_ = window_.minimisedOrMaximised();
    if (!frameStale_) window_.setFrame(window_.frameSizeAt(dpi_), at);
    window_.layOutInside();
    monitor_ = window_.currentMonitor();
    changing_ = false;
    window_.dpiChangeDone();
}

void WindowDpi::positionChanged() {
    if (frameStale_ && !changing_ && !window_.minimisedOrMaximised()) {
        frameStale_ = false;
        changing_ = true;
        window_.setFrame(window_.frameSizeAt(dpi_), nullptr);
        changing_ = false;
    }
    // A system that moves the window to a monitor of another DPI without
    // telling it (some do, for windows placed by code) is caught here.
    if (!changing_ && window_.hasContents()) {
        const HMONITOR now = window_.currentMonitor();
        if (now != monitor_) {
            monitor_ = now;
            if (const int own = window_.systemDpiOfWindow(); own != dpi_) change(own, nullptr);
        }
    }
}

}  // namespace ui
