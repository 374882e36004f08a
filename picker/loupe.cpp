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

RECT placeBeside(POINT pointer, SIZE size, int clearance, const RECT& workArea) {
    // One axis at a time: after the pointer, else before it, else on the
    // side with more room even if the loupe then leaves the work area.
    const auto start = [clearance](long at, long length, long lo, long hi) {
        const long after = at + clearance, before = at - clearance - length + 1;
        if (after + length <= hi) return after;
        if (before >= lo) return before;
        return hi - (at + 1) >= at - lo ? after : before;
    };
    const long x = start(pointer.x, size.cx, workArea.left, workArea.right);
    const long y = start(pointer.y, size.cy, workArea.top, workArea.bottom);
    return RECT{x, y, x + size.cx, y + size.cy};
}

std::string coordinatesText(POINT p) { return std::to_string(p.x) + ", " + std::to_string(p.y); }

}  // namespace loupe

namespace {

constexpr const char* kClass = "RavlinLoupe";
constexpr UINT kPointerMoved = WM_APP + 1;
constexpr UINT kDpiChanged = 0x02E0;  // WM_DPICHANGED, missing from older headers
// A look at the screen with the pointer still, every this many ticks.
constexpr int kStillTicksPerLook = 5;

// The one loupe that follows the pointer: a low-level hook has no context.
Loupe* g_following = nullptr;

// Where the system has it (Windows 10 2004 on), a window can be left out of
// every capture of the screen, this program's own included.
void excludeFromCapture(HWND w) {
    using SetAffinityFn = BOOL(WINAPI*)(HWND, DWORD);
    constexpr DWORD kExcludeFromCapture = 0x11;  // WDA_EXCLUDEFROMCAPTURE
    const auto setAffinity = reinterpret_cast<SetAffinityFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetWindowDisplayAffinity")));
    if (setAffinity) setAffinity(w, kExcludeFromCapture);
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
    excludeFromCapture(hwnd_);
    buffer_.reset(CreateCompatibleDC(nullptr));
}

void Loupe::show(POINT pixel) {
    create();
    if (!hwnd_) return;
    place(pixel);
    render(true);
    SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    stillTicks_ = 0;
    g_following = this;
    if (!hook_) hook_ = SetWindowsHookExA(WH_MOUSE_LL, mouseHook, ui::instance(), 0);
}

void Loupe::hide() {
    if (hook_) UnhookWindowsHookEx(hook_);
    hook_ = nullptr;
    if (g_following == this) g_following = nullptr;
    movePending_ = false;
    if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

void Loupe::destroy() {
    hide();
    if (hwnd_) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
    if (oldBitmap_ && buffer_) SelectObject(buffer_.get(), oldBitmap_);
    oldBitmap_ = nullptr;
    bitmap_.reset();
    buffer_.reset();
    capture_ = Capture{};
    name_.clear();
}

void Loupe::tick(POINT pixel) {
    if (!shown()) return;
    if (pixel.x != at_.x || pixel.y != at_.y) {
        moveTo(pixel);
        return;
    }
    if (infoChanged_) {
        render(true);
        return;
    }
    // With the pointer still the screen may still change under it; a look
    // now and then shows that, and costs next to nothing per tick.
    if (++stillTicks_ < kStillTicksPerLook) return;
    stillTicks_ = 0;
    render(false);
}

void Loupe::moveTo(POINT pixel) {
    if (!hwnd_) return;
    stillTicks_ = 0;
    place(pixel);
    render(true);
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
    if (shown() && infoChanged_) render(true);
}

void Loupe::place(POINT pixel) {
    at_ = pixel;
    // Sized for the monitor the pointer is on: the DPI is the one the loupe
    // has there, known once it is there.
    for (int pass = 0; pass < 2; ++pass) {
        const int view = ui::toPixels(kViewTwips, dpi_);
        cells_ = loupe::cellsAcross(view, zoom_);
        border_ = std::max(1, ui::toPixels(15, dpi_));
        mark_ = std::max(1, ui::toPixels(15, dpi_));
        // The coordinates, the name, the nearest CSS colour and, with a
        // colour pinned, the contrast against it.
        lineHeight_ = ui::toPixels(240, dpi_);
        const int lines = info_.pinned ? 4 : 3;
        labelHeight_ = lines * lineHeight_ + ui::toPixels(30, dpi_);
        const int side = cells_ * zoom_;
        int width = side + 2 * border_;
        if (buffer_) {
            util::SelectObjectScope font(buffer_.get(), labelFont());
            width = std::max(width, widestLine(buffer_.get()) + 2 * border_ + ui::toPixels(120, dpi_));
            // As much room either side of the view.
            width += (width - side) % 2;
        }
        viewLeft_ = (width - side) / 2;
        size_ = SIZE{width, side + labelHeight_ + 2 * border_};
        label_ = RECT{border_, border_ + side, width - border_, size_.cy - border_};
        // Beyond what the view shows around the pointer: the loupe is never
        // in the piece of screen it shows, nor under the pointer.
        const int clearance = std::max(cells_ / 2 + 1, ui::toPixels(kClearanceTwips, dpi_));
        const RECT r = loupe::placeBeside(pixel, size_, clearance, monitors::workAreaAt(pixel));
        SetWindowPos(hwnd_, HWND_TOPMOST, r.left, r.top, size_.cx, size_.cy, SWP_NOACTIVATE);
        const int now = ui::dpiOf(hwnd_);
        if (now == dpi_) break;
        dpi_ = now;
    }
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

void Loupe::render(bool force) {
    if (!buffer_) return;
    const bool changed = capture();
    if (!changed && !force) return;
    HDC dc = buffer_.get();
    BITMAP bm{};
    if (!bitmap_ || !GetObjectA(bitmap_.get(), sizeof bm, &bm) || bm.bmWidth != size_.cx || bm.bmHeight != size_.cy) {
        if (oldBitmap_) SelectObject(dc, oldBitmap_);
        util::WindowDC screen = util::WindowDC::ofClient(nullptr);
        bitmap_.reset(CreateCompatibleBitmap(screen.get(), size_.cx, size_.cy));
        oldBitmap_ = SelectObject(dc, bitmap_.get());
    }
    const int side = cells_ * zoom_;
    fill(dc, RECT{0, 0, size_.cx, size_.cy}, GetSysColor(COLOR_WINDOWFRAME));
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
    // The coordinates are also the window's name, for screen readers.
    const std::string text = loupe::coordinatesText(at_);
    if (text != name_) {
        name_ = text;
        SetWindowTextA(hwnd_, text.c_str());
    }
    util::WindowDC window = util::WindowDC::ofClient(hwnd_);
    if (window) paint(window.get());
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

HFONT Loupe::labelFont() {
    if (!font_ || fontDpi_ != dpi_) {
        font_.reset(CreateFontA(-MulDiv(825, dpi_, 7200), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                                "MS Sans Serif"));
        fontDpi_ = dpi_;
    }
    return font_.get();
}

int Loupe::widestLine(HDC dc) const {
    // The longest name, CSS name and contrast line there are.
    const char* const longest[] = {"very dark greyish yellow-green", "CSS lightgoldenrodyellow", "21.00:1 AA large",
                                   "-32000, -32000"};
    int widest = 0;
    for (const char* line : longest) {
        SIZE extent{};
        GetTextExtentPoint32A(dc, line, static_cast<int>(std::strlen(line)), &extent);
        widest = std::max(widest, static_cast<int>(extent.cx));
    }
    // The pinned colour's square goes before its contrast.
    return widest + 2 * lineHeight_;
}

void Loupe::drawLabel(HDC dc) {
    fill(dc, label_, GetSysColor(COLOR_INFOBK));
    util::SelectObjectScope font(dc, labelFont());
    SetBkMode(dc, TRANSPARENT);
    const COLORREF ink = GetSysColor(COLOR_INFOTEXT);
    SetTextColor(dc, ink);
    RECT line = label_;
    line.top += ui::toPixels(15, dpi_);
    const auto write = [&](const std::string& text) {
        line.bottom = line.top + lineHeight_;
        DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &line,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        line.top = line.bottom;
    };
    write(loupe::coordinatesText(at_));
    write(info_.name);
    write(info_.css.empty() ? std::string() : "CSS " + info_.css);
    if (!info_.pinned) return;
    // The pinned colour as a small square, framed in the text's colour, and
    // the contrast after it, the two centred together.
    SIZE extent{};
    GetTextExtentPoint32A(dc, info_.contrast.c_str(), static_cast<int>(info_.contrast.size()), &extent);
    const int box = lineHeight_ - 2 * std::max(1, ui::toPixels(30, dpi_)), gap = lineHeight_ / 3;
    const int left = (label_.left + label_.right - (box + gap + extent.cx)) / 2;
    const int top = line.top + (lineHeight_ - box) / 2;
    fill(dc, RECT{left, top, left + box, top + box}, ink);
    const int edge = std::max(1, ui::toPixels(15, dpi_));
    fill(dc, RECT{left + edge, top + edge, left + box - edge, top + box - edge}, *info_.pinned);
    RECT text{left + box + gap, line.top, label_.right, line.top + lineHeight_};
    DrawTextA(dc, info_.contrast.c_str(), static_cast<int>(info_.contrast.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void Loupe::paint(HDC dc) const {
    if (buffer_ && bitmap_) BitBlt(dc, 0, 0, size_.cx, size_.cy, buffer_.get(), 0, 0, SRCCOPY);
}

void Loupe::pointerMoved() {
    movePending_ = false;
    POINT p{};
    if (GetCursorPos(&p) && (p.x != at_.x || p.y != at_.y)) moveTo(p);
}

LRESULT CALLBACK Loupe::mouseHook(int code, WPARAM wp, LPARAM lp) {
    // Called for every move of the pointer anywhere, and only then: a note
    // to the loupe's own queue, at most one at a time, and nothing more here.
    if (code == HC_ACTION && wp == WM_MOUSEMOVE && g_following && !g_following->movePending_ && g_following->hwnd_) {
        g_following->movePending_ = true;
        PostMessageA(g_following->hwnd_, kPointerMoved, 0, 0);
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

LRESULT CALLBACK Loupe::proc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE)
        SetWindowLongPtrA(w, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams));
    auto* self = reinterpret_cast<Loupe*>(GetWindowLongPtrA(w, GWLP_USERDATA));
    switch (msg) {
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        if (self) self->paint(dc);
        EndPaint(w, &ps);
        return 0;
    }
    case kDpiChanged:
        // It sizes itself for the monitor it is put on; the system's
        // suggestion would move it.
        return 0;
    case kPointerMoved:
        if (self && self->hwnd_ == w) self->pointerMoved();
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
