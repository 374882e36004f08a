// Where windows go on a desktop of several monitors: a place that can be seen
// and grabbed, and centring on the monitor a window belongs to rather than
// on the whole virtual screen. All rectangles are in screen pixels.
#pragma once

#include "win.h"

#include <span>
#include <vector>

namespace monitors {

struct WorkArea {
    RECT rect{};  // the monitor's work area: without taskbars and docked bars
    bool primary = false;
};

// The work areas of all monitors, as the system reports them now.
std::vector<WorkArea> workAreas();

// The rectangle of the same size centred in the area; a window larger than
// the area keeps its top left corner, caption included, inside it.
RECT centredIn(const RECT& window, const RECT& area);

// Whether the window's caption bar (its whole width, `caption` pixels down
// from its top) lies wholly on the work areas, be it on one or across two.
bool captionShown(const RECT& window, int caption, std::span<const WorkArea> areas);

// Where a window restored to a stored place goes so that its caption bar can
// be seen and grabbed: a place where it is kept exactly; one where it is
// partly off moves down and in, no further than needed, onto the work area
// of the monitor the window shares most with (its left edge on the area's
// where it is wider); one on no monitor at all is centred on the primary one.
RECT placeWithCaptionShown(const RECT& window, int caption, std::span<const WorkArea> areas);

// The work area of the monitor the window is on (the nearest one, when the
// window is on none).
RECT workAreaOf(HWND window);
// The work area of the monitor nearest a point of the screen.
RECT workAreaAt(POINT p);

// Centres the window on the work area of the monitor that `reference` is on:
// the window's own monitor unless another window is named.
void centreOnMonitorOf(HWND window, HWND reference = nullptr);

}  // namespace monitors
