// Units of the window layer: twips (1/1440 inch) against pixels at the
// display's real DPI, the rounding rules that turn one into the other, and
// colours that may name a system colour.
#pragma once

#include "win.h"

namespace ui {

// The DPIs Windows sends and reports, from 50 % to far beyond its largest
// scale; anything else (0, 1, 65535 from a stray or hostile message) is no
// DPI and is never laid out at: it would divide by zero or ask for pictures
// of thousands of pixels.
constexpr int kMinDpi = 48;
constexpr int kMaxDpi = 960;
constexpr bool plausibleDpi(int dpi) { return dpi >= kMinDpi && dpi <= kMaxDpi; }

// The display's dots per inch (LOGPIXELSX or LOGPIXELSY); 96 when unknown.
// For a per-monitor aware program this is the system's DPI (the main
// monitor's when the user signed in), the same for every window.
int screenDpi(int index);

// ------------------------------------------------------------ per window ----

// The DPI a window is drawn at: its monitor's, where the system tells each
// window its own (Windows 10 1607 on); the screen's otherwise.
int dpiOf(HWND window);
// A system metric at a given DPI (sizes of icons, cursors, borders), where
// the system can tell; otherwise the screen's metric scaled to that DPI.
int metricAt(int index, int dpi);
// The outer frame for a client rectangle, with the frame drawn at that DPI.
void frameForClient(RECT& r, DWORD style, bool menu, DWORD exStyle, int dpi);

// The two rounding rules in use, and no third: the window layer rounds a half
// away from zero; a routine whose own rule says otherwise rounds a half to
// the even neighbour. Both clamp to the range of int and take NaN as 0.
int roundHalfAwayFromZero(double v);
int roundHalfToEven(double v);

// ---------------------------------------------------------------- twips ----

// Twips per pixel follow the display's real DPI (15 at 96 dots per inch).
double twipsPerPixelX();
double twipsPerPixelY();
int toPixelsX(double twips);
int toPixelsY(double twips);
double toTwipsX(int pixels);
double toTwipsY(int pixels);

// At a window's own DPI: the same rounding, one DPI for both axes.
int toPixels(double twips, int dpi);
double toTwips(int pixels, int dpi);

// Screen size of the primary display, in twips.
double screenWidthTwips();
double screenHeightTwips();

// ------------------------------------------------------------- colours ----

// 0x800000xx names a system colour (button shadow, 3-D highlight, ...).
COLORREF resolveColor(COLORREF c);
constexpr COLORREF kSystemButtonShadow = 0x80000010;
constexpr COLORREF kSystemHighlight3D = 0x80000014;
constexpr COLORREF kSystemButtonFace = 0x8000000F;
constexpr COLORREF kSystemButtonText = 0x80000012;
constexpr COLORREF kSystemWindowText = 0x80000008;
// Use whatever the control kind shows by default.
constexpr COLORREF kDefaultColor = CLR_INVALID;

}  // namespace ui
