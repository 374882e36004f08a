// A window's own DPI: what it is, the messages that change it, and when the
// window is laid out again at a new one. The window itself does the laying
// out; this decides when, at which DPI, and with which frame.
#pragma once

#include "win.h"

#include <optional>

namespace ui {

// Older headers lack the newer DPI messages.
constexpr UINT kDpiChanged = 0x02E0;        // WM_DPICHANGED
constexpr UINT kGetDpiScaledSize = 0x02E4;  // WM_GETDPISCALEDSIZE

// What the DPI state asks of its window.
class DpiWindow {
public:
    // The outer frame's size at a DPI.
    virtual SIZE frameSizeAt(int dpi) const = 0;
    // Gives the frame this size, and with `at` this top left corner; the
    // client area then fits the window's table.
    virtual void setFrame(SIZE size, const POINT* at) = 0;
    // Lays out everything inside the frame at the state's DPI (icons,
    // controls, fonts), while the change is still going on.
    virtual void layOutInside() = 0;
    // The change is done: the window redraws, and the program and the
    // pictures it no longer uses follow.
    virtual void dpiChangeDone() = 0;
    // Minimised or maximised: the system owns the frame's place and size.
    virtual bool minimisedOrMaximised() const = 0;
    // Whether the window has its controls yet: before, there is nothing to
    // lay out again.
    virtual bool hasContents() const = 0;
    virtual HMONITOR currentMonitor() const = 0;
    // The DPI the system draws the window at now.
    virtual int systemDpiOfWindow() const = 0;

protected:
    ~DpiWindow() = default;
};

class WindowDpi {
public:
    explicit WindowDpi(DpiWindow& window) : window_(window) {}

    int dpi() const { return dpi_; }

    // Before the window exists: it is made at this DPI (the system's).
    void begin(int dpi) { dpi_ = dpi; }
    // Once it exists, its monitor is known, and with it its own DPI: the
    // frame takes that DPI's size where it differs.
    void created();

    // Answers WM_GETDPISCALEDSIZE and WM_DPICHANGED, and watches
    // WM_WINDOWPOSCHANGED (which is passed on: no result). Other messages
    // have no result.
    std::optional<LRESULT> handle(UINT msg, WPARAM wp, LPARAM lp);

private:
    // Lays the whole window out again at a new DPI; the frame goes to the
    // suggested top left corner, where one is given.
    void change(int dpi, const POINT* at);
    void positionChanged();

    DpiWindow& window_;
    int dpi_ = 96;
    bool changing_ = false;
    bool frameStale_ = false;  // the DPI changed while minimised or maximised
    HMONITOR monitor_ = nullptr;
};

}  // namespace ui
