// The loupe: while sampling, a small window beside the pointer shows the
// screen around it enlarged, the sampled pixel framed, and that pixel's
// screen coordinates. Its choices are plain functions, checked by tables.
#pragma once

#include "handles.h"
#include "screen_dib.h"
#include "win.h"

#include "pointer_reports.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace picker {

namespace loupe {

constexpr int kDefaultZoom = 8;
constexpr int kZoomLevels[] = {2, 3, 4, 6, 8, 12, 16, 24, 32};

// The next level up or down, or the last one at either end; a zoom between
// two levels goes to the neighbouring one.
int zoomIn(int zoom);
int zoomOut(int zoom);
// "Zoom" as stored: the digits of a whole number from 2 to 32 and nothing
// else; anything else, or nothing, gives the default.
int storedZoom(const std::string& text);
// "Loupe" as stored: "0" hides it, "1" shows it, anything else shows it.
bool storedShown(const std::string& text);
// The frame around the sampled pixel: black or white, whichever stands out
// more against that pixel's colour (by the contrast ratio of their luminance).
COLORREF markColour(COLORREF pixel);
// How many screen pixels the view shows across: odd, so that the pointer's
// pixel is the middle one, and at least three.
int cellsAcross(int viewPixels, int zoom);
// The room a loupe keeps from the pointer's pixel on each side.
struct Margins {
    int left = 0, top = 0, right = 0, bottom = 0;
};
// Clear of the pointer's picture, drawn with its hot spot on the pointer's
// pixel, and at least `least` pixels away either way.
Margins clearOfPointer(int least, SIZE picture, POINT hotSpot);
// Where a loupe of this size goes: below right of the pointer, the margins
// away from it; on the other side where that would leave the work area (and
// there is room). It never covers the pointer.
RECT placeBeside(POINT pointer, SIZE size, const Margins& margins, const RECT& workArea);
// "x, y" in physical screen pixels.
std::string coordinatesText(POINT p);

// The time one frame of a display lasts, in milliseconds, at the refresh rate
// the system reports for it (0 and 1 stand for the hardware's default: 60 Hz
// is taken then).
double frameMilliseconds(DWORD hertz);
// Where the system has it (Windows 10 2004, build 19041, on), a window can be
// left out of captures of the screen; before, the same request blacks it out
// in every capture. The affinity to ask for on that build, or none.
std::optional<DWORD> captureAffinity(DWORD build);
// The build of the running Windows, as the system itself tells it (not as a
// manifest makes the version calls tell it); 0 when unknown.
DWORD systemBuild();

// Milliseconds from a fixed start, by the system's high-resolution counter.
double steadyMilliseconds();

// Something done at most once an interval: how long until it may be done
// again, 0 when it may be done now.
class Pacer {
public:
    explicit Pacer(double intervalMs = 0) : interval_(intervalMs) {}
    void setInterval(double ms) { interval_ = ms; }
    double interval() const { return interval_; }
    double wait(double nowMs) const;
    void done(double nowMs) { last_ = nowMs; }

private:
    double interval_;
    std::optional<double> last_;
};

}  // namespace loupe

// What the loupe says of the sampled colour under its coordinates.
struct LoupeInfo {
    std::string name;                // in plain words
    std::string css;                 // the nearest CSS colour, or empty
    std::optional<COLORREF> pinned;  // the pinned colour, with
    std::string contrast;            // the contrast against it
    friend bool operator==(const LoupeInfo&, const LoupeInfo&) = default;
};

class Loupe {
public:
    Loupe() = default;
    Loupe(const Loupe&) = delete;
    Loupe& operator=(const Loupe&) = delete;
    ~Loupe();

    int zoom() const { return zoom_; }
    // Takes effect at once when shown.
    void setZoom(int zoom);

    // Shows the screen around that pixel and follows the pointer from then on.
    void show(POINT pixel);
    // Hides the window and stops following the pointer.
    void hide();
    // Gone for good: the window is destroyed (a later show makes a new one).
    void destroy();
    bool shown() const;

    // The sampling tick read this pixel: the loupe shows it now if it showed
    // another one; with the pointer still it looks again now and then, for
    // what changed on the screen.
    void tick(POINT pixel);
    // Shows the screen around that pixel at once.
    void moveTo(POINT pixel);
    // The colour's name and contrast, shown from the next tick on.
    void setInfo(const LoupeInfo& info);
    const LoupeInfo& info() const { return info_; }
    // The side of the sampled square (1, 3 or 5 pixels), framed whole.
    void setArea(int side);
    int area() const { return area_; }
    // Draws what changed now, where it shows.
    void refresh();

    HWND hwnd() const { return hwnd_; }
    POINT pixel() const { return at_; }  // the framed pixel, screen pixels
    int dpi() const { return dpi_; }
    // Screen pixels shown across and each one's size in the loupe's pixels.
    int cells() const { return cells_; }
    // Where, in the loupe's client area, the view's top left pixel is: at
    // viewOrigin() from the top and viewLeft() from the left (centred when
    // the lines under it are wider than the view).
    int viewOrigin() const { return border_; }
    int viewLeft() const { return viewLeft_; }
    // The lines under the view, and the height of each.
    RECT labelRect() const { return label_; }
    int lineHeight() const { return lineHeight_; }
    // The thickness of the frame around the sampled pixel.
    int markThickness() const { return mark_; }

    // The thread whose hook reports the pointer's moves, 0 while none runs.
    DWORD pointerThread() const { return reports_.threadId(); }
    // How often it redraws while the pointer moves: once a frame of the
    // pointer's monitor.
    double frameInterval() const { return frames_.interval(); }
    // The font of the lines under the view.
    HFONT labelFont() const { return font_.get(); }
    // How many times it has drawn itself anew.
    int renders() const { return renders_; }
    // The clock its pace is kept by; a test may hold it still.
    double (*clock)() = &loupe::steadyMilliseconds;

    // The view's size, in twips at the monitor's DPI, and the least room
    // left between pointer and loupe.
    static constexpr int kViewTwips = 1800;
    static constexpr int kClearanceTwips = 300;
    // A screen reader hears of a new place at most this often.
    static constexpr double kNameIntervalMs = 250;

private:
    static LRESULT CALLBACK proc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
    void create();
    // Sizes the loupe for the DPI of the pointer's monitor and puts it beside it.
    void place(POINT pixel);
    // The room it keeps from the pointer: its least distance, and the
    // pointer's picture as the system draws it now.
    loupe::Margins margins();
    // Reads the screen around the pixel; false when it shows what it showed.
    bool capture();
    // Draws the loupe and puts it on the screen. With `look` the screen
    // around the pixel is read first, and unless forced nothing is drawn when
    // it shows what it showed; without, the piece read last is drawn again
    // (the place is the same: new lines, a new square).
    void render(bool force, bool look = true);
    void paint(HDC dc) const;
    // The lines under the view, one a row, and the room they take.
    std::vector<std::string> labelLines() const;
    int labelHeight() const;
    // Draws the lines that are not in the buffer yet: all of them, or, where
    // only the coordinates changed (each move), that one line.
    void drawLabel(HDC dc);
    void drawLine(HDC dc, int row, const std::string& text) const;
    // The frame around the sampled pixel or square.
    void drawMark(HDC dc, int side) const;
    // The font of the lines for the loupe's DPI, their height, and how wide
    // they get at the longest: the loupe is at least that wide, whatever the
    // colour, so that it never changes size as the name does.
    void ensureFont();
    // A move the hook reported: drawn now, or at the next frame.
    void pointerReported();
    void followNow();
    // The window's name, which screen readers read, follows the pixel now
    // and then, and always once the pointer rests.
    void nameSoon();
    void setName();

    HWND hwnd_ = nullptr;
    PointerReports reports_;
    POINT reported_{};
    bool framePending_ = false, namePending_ = false;
    loupe::Pacer frames_{1000.0 / 60};
    loupe::Pacer names_{kNameIntervalMs};
    HMONITOR monitor_ = nullptr;
    int zoom_ = loupe::kDefaultZoom;
    int dpi_ = 96;
    int cells_ = 0, border_ = 1, mark_ = 1;
    int viewLeft_ = 1;
    RECT label_{};
    LoupeInfo info_;
    bool infoChanged_ = false;
    int area_ = 1;
    SIZE size_{};
    POINT at_{};
    int stillTicks_ = 0;
    int renders_ = 0;
    // What the window shows, drawn once per change and copied on paint.
    util::MemoryDC buffer_;
    // What the buffer's frame and lines were drawn with: only what differs
    // is drawn again.
    struct Drawn {
        std::string coordinates;  // the first line; the others follow from info
        LoupeInfo info;
        COLORREF frame = 0, back = 0, ink = 0;
        int dpi = 0;
        std::array<LONG, 4> label{};  // where the lines go: left, top, right, bottom
        friend bool operator==(const Drawn&, const Drawn&) = default;
    };
    std::optional<Drawn> drawn_;
    util::UniqueFont font_;
    int fontDpi_ = 0, lineHeight_ = 0, widestLine_ = 0;
    std::string name_;
    // The pointer's picture last asked about, and its size and hot spot.
    HCURSOR pointerPicture_ = nullptr;
    SIZE pictureSize_{};
    POINT hotSpot_{};
    // The screen piece, one pixel a cell, and what it held the last time.
    struct Capture {
        util::ScreenDib dib;
        std::vector<std::uint32_t> last;
    } capture_;
};

}  // namespace picker
