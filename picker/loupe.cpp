#include "loupe.h"

#include "colour_names.h"
#include "colour_space.h"
#include "monitors.h"
#include "units.h"
#include "window_classes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <span>

namespace picker {

namespace loupe {

int zoomIn(int zoom) {
    for (int level : kZoomLevels)
        if (level > zoom) return level;
    return std::end(kZoomLevels)[-1];
}

int zoomOut(int zoom) {
    for (auto it = std::rbegin(kZoomLevels); it != std::rend(kZoomLevels); ++it)
        if (*it < zoom) return *it;
    return kZoomLevels[0];
}

int storedZoom(const std::string& text) {
    for (int zoom = kZoomLevels[0]; zoom <= std::end(kZoomLevels)[-1]; ++zoom)
        if (text == std::to_string(zoom)) return zoom;
    return kDefaultZoom;
}

bool storedShown(const std::string& text) { return text != "0"; }

COLORREF markColour(COLORREF pixel) {
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    return colour::contrastRatio(pixel, black) >= colour::contrastRatio(pixel, white) ? black : white;
}

int cellsAcross(int viewPixels, int zoom) {
    int cells = viewPixels / std::max(zoom, 1);
    if (cells % 2 == 0) --cells;
    return std::max(cells, 3);
}

Margins clearOfPointer(int least, SIZE picture, POINT hotSpot) {
    // The picture covers from hotSpot pixels before the pointer's pixel to
    // the rest of its size after it.
    return Margins{std::max<int>(least, hotSpot.x + 1), std::max<int>(least, hotSpot.y + 1),
                   std::max<int>(least, picture.cx - hotSpot.x), std::max<int>(least, picture.cy - hotSpot.y)};
}

RECT placeBeside(POINT pointer, SIZE size, const Margins& margins, const RECT& workArea) {
    // One axis at a time: after the pointer, else before it, else on the
    // side with more room even if the loupe then leaves the work area.
    const auto start = [](long at, long length, long before, long after, long lo, long hi) {
        const long next = at + after, previous = at - before - length + 1;
        if (next + length <= hi) return next;
        if (previous >= lo) return previous;
        return hi - (at + 1) >= at - lo ? next : previous;
    };
    const long x = start(pointer.x, size.cx, margins.left, margins.right, workArea.left, workArea.right);
    const long y = start(pointer.y, size.cy, margins.top, margins.bottom, workArea.top, workArea.bottom);
    return RECT{x, y, x + size.cx, y + size.cy};
}

std::string coordinatesText(POINT p) { return std::to_string(p.x) + ", " + std::to_string(p.y); }

double frameMilliseconds(DWORD hertz) { return 1000.0 / (hertz > 1 ? hertz : 60); }

std::optional<DWORD> captureAffinity(DWORD build) {
    constexpr DWORD kExcludeFromCapture = 0x11;  // WDA_EXCLUDEFROMCAPTURE
    constexpr DWORD kFirstBuild = 19041;         // Windows 10 2004
    if (build < kFirstBuild) return std::nullopt;
    return kExcludeFromCapture;
}

DWORD systemBuild() {
    // ntdll's own answer: GetVersionEx and friends answer what the manifest
    // lets them.
    using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const auto getVersion =
        ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!getVersion || getVersion(&info) != 0) return 0;
    return info.dwBuildNumber;
}

double steadyMilliseconds() {
    static const double perMs = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t{};
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / perMs;
}

double Pacer::wait(double nowMs) const {
    if (!last_) return 0;
    const double since = nowMs - *last_;
    // A clock that went back (or a first call) never holds anything up.
    return since >= 0 && since < interval_ ? interval_ - since : 0;
}

}  // namespace loupe

namespace {

constexpr const char* kClass = "RavlinLoupe";
constexpr UINT kPointerMoved = WM_APP + 1;
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED, missing from older headers
constexpr UINT_PTR kFrameTimer = 1, kNameTimer = 2;
// A look at the screen with the pointer still, every this many ticks.
constexpr int kStillTicksPerLook = 5;

void leaveOutOfCaptures(HWND w) {
    static const std::optional<DWORD> affinity = loupe::captureAffinity(loupe::systemBuild());
    using SetAffinityFn = BOOL(WINAPI*)(HWND, DWORD);
    static const auto setAffinity = reinterpret_cast<SetAffinityFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetWindowDisplayAffinity")));
    if (affinity && setAffinity) setAffinity(w, *affinity);
}

std::array<LONG, 4> corners(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

UINT timerDelay(double ms) { return static_cast<UINT>(std::ceil(std::max(ms, 1.0))); }

// The refresh rate the system reports for the monitor, 0 when it cannot tell.
DWORD refreshRate(HMONITOR monitor) {
    MONITORINFOEXA info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoA(monitor, &info)) return 0;
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(info.szDevice, ENUM_CURRENT_SETTINGS, &mode)) return 0;
    return mode.dmDisplayFrequency;
}

// The system's message font at a DPI: the one it gives for that DPI where it
// can (Windows 10 1607 on), else the one of the system's DPI, scaled.
util::UniqueFont messageFont(int dpi) {
    struct Metrics : NONCLIENTMETRICSW {
        int iPaddedBorderWidth;  // Vista's field, past what the headers for XP know
    };
    using ForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    static const auto forDpi = util::lateBound<ForDpiFn>("user32.dll", "SystemParametersInfoForDpi");
    Metrics m{};
    m.cbSize = sizeof m;
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0, static_cast<UINT>(dpi)))
        return util::UniqueFont(CreateFontIndirectW(&m.lfMessageFont));
    NONCLIENTMETRICSW old{};
    old.cbSize = sizeof old;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof old, &old, 0)) {
        LOGFONTW f = old.lfMessageFont;
        f.lfHeight = MulDiv(f.lfHeight, dpi, ui::screenDpi(LOGPIXELSY));
        return util::UniqueFont(CreateFontIndirectW(&f));
    }
    return util::UniqueFont(CreateFontA(-MulDiv(9, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                        DEFAULT_PITCH | FF_DONTCARE, "MS Shell Dlg 2"));
}

void fill(HDC dc, const RECT& r, COLORREF c) {
    SetBkColor(dc, c);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

}  // namespace

Loupe::~Loupe() { destroy(); }

void Loupe::setZoom(int zoom) {
    zoom_ = zoom;
    if (shown()) {
        place(at_);
        render(true);
    }
}

bool Loupe::shown() const { return hwnd_ && IsWindowVisible(hwnd_); }

void Loupe::create() {
    if (hwnd_) return;
    static const bool registered = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = ui::instance();
        wc.lpszClassName = kClass;
        return RegisterClassA(&wc) != 0;
    }();
    (void)registered;
    // Above everything, never active, no taskbar button, and clicks pass
    // through it (layered and transparent together) to what is below.
    hwnd_ = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_LAYERED,
                            kClass, "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, ui::instance(), this);
    if (!hwnd_) return;
    SetLayeredWindowAttributes(hwnd_, 0, 255, LWA_ALPHA);
    leaveOutOfCaptures(hwnd_);
}

void Loupe::show(POINT pixel) {
    create();
    if (!hwnd_) return;
    place(pixel);
    render(true);
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    stillTicks_ = 0;
    frames_.done(clock());
    nameSoon();
    // Without its hook it still follows, at the sampling tick.
    if (!reports_.running()) reports_.start(hwnd_, kPointerMoved);
}

void Loupe::hide() {
    reports_.stop();
    if (hwnd_) {
        KillTimer(hwnd_, kFrameTimer);
        KillTimer(hwnd_, kNameTimer);
        ShowWindow(hwnd_, SW_HIDE);
    }
    framePending_ = namePending_ = false;
}

void Loupe::destroy() {
    hide();
    if (hwnd_) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    buffer_ = util::MemoryDC{};
    drawn_.reset();
    capture_ = Capture{};
    name_.clear();
}

void Loupe::tick(POINT pixel) {
    if (!shown()) return;
    if (pixel.x != at_.x || pixel.y != at_.y) {
        moveTo(pixel);
        return;
    }
    // With the pointer still the screen may still change under it; a look
    // now and then shows that, and costs next to nothing per tick.
    if (infoChanged_) {
        render(true, false);
        return;
    }
    if (++stillTicks_ < kStillTicksPerLook) return;
    stillTicks_ = 0;
    render(false);
}

void Loupe::moveTo(POINT pixel) {
    if (!hwnd_) return;
    // What a pending frame would draw is older than this.
    if (framePending_) KillTimer(hwnd_, kFrameTimer);
    framePending_ = false;
    stillTicks_ = 0;
    frames_.done(clock());
    place(pixel);
    render(true);
    nameSoon();
}

void Loupe::setInfo(const LoupeInfo& info) {
    if (info == info_) return;
    // A pinned colour adds a line: the loupe takes its new size at once.
    const bool resize = info.pinned.has_value() != info_.pinned.has_value();
    info_ = info;
    infoChanged_ = true;
    if (resize && shown()) place(at_);
}

void Loupe::setArea(int side) {
    if (side == area_) return;
    area_ = side;
    infoChanged_ = true;
}

void Loupe::refresh() {
    if (shown() && infoChanged_) render(true, false);
}

void Loupe::pointerReported() {
    const std::optional<POINT> p = reports_.take();
    if (!p || !shown()) return;
    reported_ = *p;
    if (framePending_) return;  // the frame's timer draws the latest place
    const double wait = frames_.wait(clock());
    if (wait <= 0) {
        followNow();
        return;
    }
    framePending_ = SetTimer(hwnd_, kFrameTimer, timerDelay(wait), nullptr) != 0;
    if (!framePending_) followNow();
}

void Loupe::followNow() {
    if (framePending_) KillTimer(hwnd_, kFrameTimer);
    framePending_ = false;
    if (reported_.x != at_.x || reported_.y != at_.y) moveTo(reported_);
}

void Loupe::nameSoon() {
    if (namePending_ || loupe::coordinatesText(at_) == name_) return;
    const double wait = names_.wait(clock());
    if (wait > 0) namePending_ = SetTimer(hwnd_, kNameTimer, timerDelay(wait), nullptr) != 0;
    if (!namePending_) setName();
}

void Loupe::setName() {
    if (namePending_) KillTimer(hwnd_, kNameTimer);
    namePending_ = false;
    // The coordinates are also the window's name, for screen readers.
    const std::string text = loupe::coordinatesText(at_);
    if (text == name_) return;
    name_ = text;
    names_.done(clock());
    SetWindowTextA(hwnd_, text.c_str());
}

loupe::Margins Loupe::margins() {
    // Beyond what the view shows around the pointer: the loupe is never in
    // the piece of screen it shows, nor under the pointer's picture.
    const int least = std::max(cells_ / 2 + 1, ui::toPixels(kClearanceTwips, dpi_));
    CURSORINFO info{};
    info.cbSize = sizeof info;
    if (!GetCursorInfo(&info) || !(info.flags & CURSOR_SHOWING) || !info.hCursor)
        return loupe::clearOfPointer(least, SIZE{}, POINT{});
    if (info.hCursor != pointerPicture_) {
        // Asked once a picture: the answer makes two bitmaps.
        pointerPicture_ = info.hCursor;
        pictureSize_ = SIZE{};
        hotSpot_ = POINT{};
        ICONINFO icon{};
        if (GetIconInfo(info.hCursor, &icon)) {
            const util::UniqueBitmap colour(icon.hbmColor), mask(icon.hbmMask);
            BITMAP bm{};
            if (colour && GetObjectA(colour.get(), sizeof bm, &bm))
                pictureSize_ = SIZE{bm.bmWidth, bm.bmHeight};
            else if (mask && GetObjectA(mask.get(), sizeof bm, &bm))
                pictureSize_ = SIZE{bm.bmWidth, bm.bmHeight / 2};  // a monochrome pointer stacks its two masks
            hotSpot_ = POINT{static_cast<LONG>(icon.xHotspot), static_cast<LONG>(icon.yHotspot)};
        }
    }
    return loupe::clearOfPointer(least, pictureSize_, hotSpot_);
}

void Loupe::place(POINT pixel) {
    at_ = pixel;
    // Redrawn at most once a frame of the monitor the pointer is on.
    const HMONITOR monitor = MonitorFromPoint(pixel, MONITOR_DEFAULTTONEAREST);
    if (monitor != monitor_) {
        monitor_ = monitor;
        frames_.setInterval(loupe::frameMilliseconds(refreshRate(monitor)));
    }
    // Sized for the monitor the pointer is on: the DPI is the one the loupe
    // has there, known once it is there.
    for (int pass = 0; pass < 2; ++pass) {
        ensureFont();
        const int view = ui::toPixels(kViewTwips, dpi_);
        cells_ = loupe::cellsAcross(view, zoom_);
        border_ = std::max(1, ui::toPixels(15, dpi_));
        mark_ = std::max(1, ui::toPixels(15, dpi_));
        const int side = cells_ * zoom_;
        int width = std::max(side + 2 * border_, widestLine_ + 2 * border_ + ui::toPixels(120, dpi_));
        width += (width - side) % 2;  // as much room either side of the view
        viewLeft_ = (width - side) / 2;
        size_ = SIZE{width, side + labelHeight() + 2 * border_};
        label_ = RECT{border_, border_ + side, width - border_, size_.cy - border_};
        const RECT r = loupe::placeBeside(pixel, size_, margins(), monitors::workAreaAt(pixel));
        SetWindowPos(hwnd_, HWND_TOPMOST, r.left, r.top, size_.cx, size_.cy, SWP_NOACTIVATE);
        const int now = ui::dpiOf(hwnd_);
        if (now == dpi_) break;
        dpi_ = now;
    }
}

void Loupe::ensureFont() {
    if (font_ && fontDpi_ == dpi_) return;
    font_ = messageFont(dpi_);
    fontDpi_ = dpi_;
    lineHeight_ = ui::toPixels(195, dpi_);
    const util::WindowDC screen = util::WindowDC::ofClient(nullptr);
    if (screen && font_) {
        const util::SelectObjectScope selected(screen.get(), font_.get());
        TEXTMETRICA tm{};
        if (GetTextMetricsA(screen.get(), &tm)) lineHeight_ = tm.tmHeight;
    }
    // The longest name, CSS name, contrast line and coordinates there are;
    // the pinned colour's square goes before its contrast.
    widestLine_ = 0;
    if (screen && font_) {
        const util::SelectObjectScope selected(screen.get(), font_.get());
        for (const char* line :
             {"very dark greyish yellow-green", "CSS lightgoldenrodyellow", "21.00:1 AA large", "-32000, -32000"}) {
            SIZE extent{};
            GetTextExtentPoint32A(screen.get(), line, static_cast<int>(std::strlen(line)), &extent);
            widestLine_ = std::max(widestLine_, static_cast<int>(extent.cx));
        }
    }
    widestLine_ += 2 * lineHeight_;
}

std::vector<std::string> Loupe::labelLines() const {
    // The coordinates, the name, the nearest CSS colour and, with a colour
    // pinned, the contrast against it.
    std::vector<std::string> lines{loupe::coordinatesText(at_), info_.name,
                                   info_.css.empty() ? std::string() : "CSS " + info_.css};
    if (info_.pinned) lines.push_back(info_.contrast);
    return lines;
}

int Loupe::labelHeight() const {
    // A line a row, with a little room above and below them all.
    const auto lines = static_cast<int>(labelLines().size());
    return lines * lineHeight_ + 2 * ui::toPixels(45, dpi_);
}

void Loupe::drawLabel(HDC dc) {
    Drawn now{loupe::coordinatesText(at_),
              info_,
              GetSysColor(COLOR_WINDOWFRAME),
              GetSysColor(COLOR_INFOBK),
              GetSysColor(COLOR_INFOTEXT),
              dpi_,
              corners(label_)};
    const util::SelectObjectScope font(dc, font_.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, now.ink);
    if (drawn_) {
        // A move changes the coordinates alone.
        Drawn moved = *drawn_;
        moved.coordinates = now.coordinates;
        if (moved == now) {
            if (drawn_->coordinates != now.coordinates) drawLine(dc, 0, now.coordinates);
            drawn_ = std::move(now);
            return;
        }
    }
    fill(dc, label_, now.back);
    std::vector<std::string> lines = labelLines();
    if (info_.pinned) lines.pop_back();
    for (size_t row = 0; row < lines.size(); ++row) drawLine(dc, static_cast<int>(row), lines[row]);
    drawn_ = std::move(now);
    if (!info_.pinned) return;
    // The pinned colour as a small square, framed in the text's colour, and
    // the contrast after it, the two centred together.
    const int top = label_.top + ui::toPixels(45, dpi_) + static_cast<int>(lines.size()) * lineHeight_;
    SIZE extent{};
    GetTextExtentPoint32A(dc, info_.contrast.c_str(), static_cast<int>(info_.contrast.size()), &extent);
    const int box = lineHeight_ - 2 * std::max(1, ui::toPixels(30, dpi_)), gap = lineHeight_ / 3;
    const int left = (label_.left + label_.right - (box + gap + extent.cx)) / 2;
    const int boxTop = top + (lineHeight_ - box) / 2;
    fill(dc, RECT{left, boxTop, left + box, boxTop + box}, drawn_->ink);
    const int edge = std::max(1, ui::toPixels(15, dpi_));
    fill(dc, RECT{left + edge, boxTop + edge, left + box - edge, boxTop + box - edge}, *info_.pinned);
    RECT text{left + box + gap, top, label_.right, top + lineHeight_};
    DrawTextA(dc, info_.contrast.c_str(), static_cast<int>(info_.contrast.size()), &text,
              DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

void Loupe::drawLine(HDC dc, int row, const std::string& text) const {
    const int top = label_.top + ui::toPixels(45, dpi_) + row * lineHeight_;
    RECT line{label_.left, top, label_.right, top + lineHeight_};
    fill(dc, line, GetSysColor(COLOR_INFOBK));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &line, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void Loupe::drawMark(HDC dc, int side) const {
    // Framed in the colour that stands out against the square's mean.
    const int half = cells_ / 2, from = half - side / 2;
    COLORREF marked = 0;
    if (const std::uint32_t* bits = capture_.dib.bits()) {
        std::array<std::uint32_t, 25> square{};
        size_t n = 0;
        for (int y = from; y < from + side; ++y)
            for (int x = from; x < from + side && n < square.size(); ++x)
                square[n++] = bits[static_cast<size_t>(y) * static_cast<size_t>(cells_) + static_cast<size_t>(x)];
        marked = colour_names::meanOf(std::span(square).first(n));
    }
    const int left = viewLeft_ + from * zoom_, top = border_ + from * zoom_, length = side * zoom_;
    const COLORREF frame = loupe::markColour(marked);
    const int m = mark_;
    fill(dc, RECT{left - m, top - m, left + length + m, top}, frame);
    fill(dc, RECT{left - m, top + length, left + length + m, top + length + m}, frame);
    fill(dc, RECT{left - m, top, left, top + length}, frame);
    fill(dc, RECT{left + length, top, left + length + m, top + length}, frame);
}

bool Loupe::capture() {
    if (capture_.dib.width() != cells_ && !capture_.dib.create(cells_, cells_)) {
        capture_ = Capture{};
        return false;
    }
    const int half = cells_ / 2;
    {
        // The same device context the sampling tick reads its pixel from.
        const HWND desktop = GetDesktopWindow();
        util::WindowDC screen = util::WindowDC::ofWindow(desktop);
        if (!screen) return false;
        BitBlt(capture_.dib.dc(), 0, 0, cells_, cells_, screen.get(), at_.x - half, at_.y - half, SRCCOPY);
    }
    GdiFlush();
    const auto count = static_cast<size_t>(cells_) * static_cast<size_t>(cells_);
    const std::uint32_t* bits = capture_.dib.bits();
    if (capture_.last.size() == count && std::equal(capture_.last.begin(), capture_.last.end(), bits)) return false;
    capture_.last.assign(bits, bits + count);
    return true;
}

void Loupe::render(bool force, bool look) {
    const bool changed = look && capture();
    if (!changed && !force) return;
    BITMAP bm{};
    if (!buffer_ || !GetObjectA(buffer_.bitmap(), sizeof bm, &bm) || bm.bmWidth != size_.cx ||
        bm.bmHeight != size_.cy) {
        const util::WindowDC screen = util::WindowDC::ofClient(nullptr);
        buffer_ = util::MemoryDC(nullptr, CreateCompatibleBitmap(screen.get(), size_.cx, size_.cy));
        drawn_.reset();
        if (!buffer_) return;
    }
    ++renders_;
    HDC dc = buffer_.get();
    const int side = cells_ * zoom_;
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME);
    if (!drawn_ || drawn_->frame != frame || drawn_->dpi != dpi_) {
        fill(dc, RECT{0, 0, size_.cx, size_.cy}, frame);
        drawn_.reset();
    }
    // Beside a view narrower than the lines under it, their background.
    fill(dc, RECT{border_, border_, size_.cx - border_, border_ + side}, GetSysColor(COLOR_INFOBK));
    if (capture_.dib) {
        // The screen piece, each pixel a square of zoom by zoom.
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, viewLeft_, border_, side, side, capture_.dib.dc(), 0, 0, cells_, cells_, SRCCOPY);
    }
    drawMark(dc, std::min(area_, cells_));
    drawLabel(dc);
    infoChanged_ = false;
    util::WindowDC window = util::WindowDC::ofClient(hwnd_);
    if (window) paint(window.get());
}

void Loupe::paint(HDC dc) const {
    if (buffer_) BitBlt(dc, 0, 0, size_.cx, size_.cy, buffer_.get(), 0, 0, SRCCOPY);
}

LRESULT CALLBACK Loupe::proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
        SetWindowLongPtrA(w, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<Loupe*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    if (self && self->hwnd_ != w) self = nullptr;
    switch (msg) {
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        const util::PaintDC dc(w);
        if (self && dc) self->paint(dc.get());
        return 0;
    }
    case kDpiChanged:
        // It sizes itself for the monitor it is put on; the system's
        // suggestion would move it.
        return 0;
    case kPointerMoved:
        if (self) self->pointerReported();
        return 0;
    case WM_TIMER:
        if (self && wp == kFrameTimer) self->followNow();
        if (self && wp == kNameTimer) self->setName();
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrA(w, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

}  // namespace picker
