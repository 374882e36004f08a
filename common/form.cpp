#include "form.h"

#include "handler_failures.h"
#include "window_classes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace ui {

namespace {

bool isArrowKey(WPARAM vk) { return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN; }

bool canFocus(const Control& c) {
    switch (c.kind()) {
    case Kind::Label:
        return c.spec().link && c.enabled();
    case Kind::ImageBox:
        return false;
    default:
        return c.spec().tabStop && c.enabled();
    }
}


}  // namespace

Form::Form(FormSpec spec) : spec_(std::move(spec)) {}

Form::~Form() {
    if (hwnd_) {
        quitOnDestroy = false;
        onUnload = nullptr;
        DestroyWindow(hwnd_);
    }
}

HFONT Form::fontFor(const FontSpec& f) {
    const FontSpec& base = spec_.font;
    const char* face = f.face ? f.face : base.face;
    // The size enters the key by its exact bits: formatting a double would
    // bring MinGW's whole printf family into every program.
    const std::string key = std::string(face ? face : "") + '|' +
                            std::to_string(std::bit_cast<std::uint64_t>(f.points)) + '|' +
                            (f.bold ? 'b' : '-') + (f.italic ? 'i' : '-') + (f.underline ? 'u' : '-') +
                            std::to_string(f.charset);
    for (auto& [k, font] : fonts_)
        if (k == key) return font.get();
    const int height = -static_cast<int>(std::lround(f.points * screenDpi(LOGPIXELSY) / 72.0));
    HFONT h = CreateFontA(height, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, f.italic, f.underline, FALSE,
                          f.charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, face);
    fonts_.emplace_back(key, util::UniqueFont(h));
    return h;
}

HBRUSH Form::backBrush() {
    if (!backBrush_) backBrush_.reset(CreateSolidBrush(resolveColor(spec_.back)));
    return backBrush_.get();
}

void Form::create(std::span<const ControlSpec> controls, HWND owner) {
    registerClasses();
    DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    DWORD ex = 0;
    if (spec_.border == Border::Sizable) {
        style |= WS_THICKFRAME;
        if (spec_.minMaxBoxes) style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    } else {
        ex |= WS_EX_DLGMODALFRAME;
        if (spec_.minMaxBoxes) style |= WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    }
    if (spec_.topmost) ex |= WS_EX_TOPMOST;
    if (!spec_.taskbarButton && !owner) owner = hiddenOwner();
    if (spec_.taskbarButton && !owner) ex |= WS_EX_APPWINDOW;

    HMENU menu = spec_.menuResource ? LoadMenuA(instance(), MAKEINTRESOURCEA(spec_.menuResource)) : nullptr;
    RECT r{0, 0, toPixelsX(spec_.clientWidth), toPixelsY(spec_.clientHeight)};
    AdjustWindowRectEx(&r, style, menu != nullptr, ex);
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (spec_.placement == Placement::At) {
        x = toPixelsX(spec_.left);
        y = toPixelsY(spec_.top);
    }
    hwnd_ = CreateWindowExA(ex, kFormClass, spec_.caption, style, x, y, r.right - r.left,
                            r.bottom - r.top, owner, menu, instance(), this);
    if (!hwnd_) throw std::runtime_error("form creation failed");
    if (spec_.placement == Placement::CentreScreen) centreOnScreen();

    if (spec_.iconResource) {
        auto big = LoadImageA(instance(), MAKEINTRESOURCEA(spec_.iconResource), IMAGE_ICON,
                              GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_SHARED);
        auto small = LoadImageA(instance(), MAKEINTRESOURCEA(spec_.iconResource), IMAGE_ICON,
                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED);
        SendMessageA(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
        SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    }

    std::vector<const ControlSpec*> order;
    for (const auto& c : controls) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(),
                     [](const ControlSpec* a, const ControlSpec* b) { return a->tabIndex < b->tabIndex; });
    const ControlSpec* previous = nullptr;
    for (const ControlSpec* c : order) {
        const bool continuesGroup = previous && c->kind == Kind::OptionButton &&
                                    previous->kind == Kind::OptionButton && previous->group == c->group;
        controls_.push_back(std::make_unique<Control>(*this, *c));
        controls_.back()->create(!continuesGroup);
        previous = c;
    }
    for (auto& t : timers_) t->apply();
}

Control& Form::control(int id) {
    for (auto& c : controls_)
        if (c->id() == id) return *c;
    throw std::out_of_range("no such control");
}

const Control& Form::control(int id) const { return const_cast<Form*>(this)->control(id); }

Control* Form::controlOf(HWND wnd) const {
    // Every control keeps its object in its window's user data.
    if (!wnd || !hwnd_ || GetParent(wnd) != hwnd_) return nullptr;
    auto* c = reinterpret_cast<Control*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
    return c && c->hwnd_ == wnd ? c : nullptr;
}

Control* Form::findControl(HWND wnd) {
    for (; wnd && wnd != hwnd_; wnd = GetParent(wnd))
        if (Control* c = controlOf(wnd)) return c;
    return nullptr;
}

Control* Form::nextOption(const Control& from, bool back) {
    // The group may be split by other controls in the tab order; the arrows
    // still go round the whole group, in tab order, skipping what is disabled.
    const auto n = static_cast<std::ptrdiff_t>(controls_.size());
    std::ptrdiff_t at = 0;
    while (at < n && controls_[static_cast<size_t>(at)].get() != &from) ++at;
    for (std::ptrdiff_t step = 1; step < n; ++step) {
        const std::ptrdiff_t i = ((back ? at - step : at + step) % n + n) % n;
        Control& c = *controls_[static_cast<size_t>(i)];
        if (c.kind() == Kind::OptionButton && c.spec_.group == from.spec_.group && c.enabled() && c.visible())
            return &c;
    }
    return nullptr;
}

void Form::show() {
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    HWND focus = GetFocus();
    if (!focus || !IsChild(hwnd_, focus)) {
        for (auto& c : controls_)
            if (canFocus(*c)) {
                c->setFocus();
                break;
            }
    }
}

void Form::hide() { ShowWindow(hwnd_, SW_HIDE); }
bool Form::visible() const { return IsWindowVisible(hwnd_) != FALSE; }
void Form::setEnabled(bool on) { EnableWindow(hwnd_, on ? TRUE : FALSE); }
bool Form::enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }
void Form::setCaption(const std::string& text) { SetWindowTextA(hwnd_, text.c_str()); }

std::string Form::caption() const {
    char buf[512] = {};
    GetWindowTextA(hwnd_, buf, sizeof buf);
    return buf;
}

namespace {
RECT windowRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}
}  // namespace

double Form::leftTwips() const { return toTwipsX(windowRect(hwnd_).left); }
double Form::topTwips() const { return toTwipsY(windowRect(hwnd_).top); }
double Form::widthTwips() const {
    const RECT r = windowRect(hwnd_);
    return toTwipsX(r.right - r.left);
}
double Form::heightTwips() const {
    const RECT r = windowRect(hwnd_);
    return toTwipsY(r.bottom - r.top);
}

void Form::setLeftTwips(double v) {
    SetWindowPos(hwnd_, nullptr, toPixelsX(v), windowRect(hwnd_).top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void Form::setTopTwips(double v) {
    SetWindowPos(hwnd_, nullptr, windowRect(hwnd_).left, toPixelsY(v), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void Form::setWidthTwips(double v) {
    const RECT r = windowRect(hwnd_);
    SetWindowPos(hwnd_, nullptr, 0, 0, toPixelsX(v), r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void Form::setHeightTwips(double v) {
    const RECT r = windowRect(hwnd_);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, toPixelsY(v), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::centreOnScreen() {
    setLeftTwips((screenWidthTwips() - widthTwips()) / 2);
    setTopTwips((screenHeightTwips() - heightTwips()) / 2);
}

void Form::addShape(const Shape& s) {
    shapes_.push_back(s);
    if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

Timer& Form::addTimer(UINT id, UINT intervalMs, bool enabled) {
    timers_.push_back(std::make_unique<Timer>(*this, id, intervalMs, enabled));
    return *timers_.back();
}

void Form::unload() {
    if (hwnd_) SendMessageA(hwnd_, WM_CLOSE, 0, 0);
}

void Form::paintShapes(HDC dc) {
    for (const Shape& s : shapes_) {
        util::UniquePen pen(CreatePen(s.insideSolid ? PS_INSIDEFRAME : PS_SOLID, s.widthPixels,
                                      resolveColor(s.color)));
        util::SelectObjectScope selPen(dc, pen.get());
        if (s.rectangle) {
            util::SelectObjectScope selBrush(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, toPixelsX(s.x1), toPixelsY(s.y1), toPixelsX(s.x1 + s.x2), toPixelsY(s.y1 + s.y2));
        } else {
            MoveToEx(dc, toPixelsX(s.x1), toPixelsY(s.y1), nullptr);
            LineTo(dc, toPixelsX(s.x2), toPixelsY(s.y2));
        }
    }
}

bool Form::preTranslate(MSG& msg) {
    if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
        int key = static_cast<int>(msg.wParam);
        Control* c = findControl(msg.hwnd);
        if (onKeyUp && (spec_.keyPreview || !c)) key = onKeyUp(key);
        if (key != 0 && c && c->onKeyUp) key = c->onKeyUp(key);
        if (key == 0) return true;
        msg.wParam = static_cast<WPARAM>(key);
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1 && onHelp) {
        onHelp();
        return true;
    }
    if (msg.message == WM_KEYDOWN) {
        Control* c = findControl(msg.hwnd);
        const bool repeat = (msg.lParam & (LPARAM{1} << 30)) != 0;
        if (c && c->spec_.link && (msg.wParam == VK_RETURN || msg.wParam == VK_SPACE)) {
            // One open per press: the keyboard's auto-repeat opens nothing more.
            if (!repeat && c->onClick) c->onClick();
            return true;
        }
        if (c && c->kind() == Kind::OptionButton && isArrowKey(msg.wParam)) {
            const bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP;
            if (Control* next = nextOption(*c, back)) {
                next->setFocus();
                next->setValue(true);
            }
            return true;
        }
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        // Enter presses the focused command button, else the default one.
        Control* c = findControl(msg.hwnd);
        if (c && c->kind() == Kind::CommandButton) {
            if (c->onClick) c->onClick();
            return true;
        }
    }
    return IsDialogMessageA(hwnd_, &msg) != FALSE;
}

LRESULT Form::handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(hwnd_, &rc);
        FillRect(reinterpret_cast<HDC>(wp), &rc, backBrush());
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        paintShapes(dc);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: {
        Control* c = controlOf(reinterpret_cast<HWND>(lp));
        HDC dc = reinterpret_cast<HDC>(wp);
        if (c && c->fore_ != kDefaultColor) SetTextColor(dc, resolveColor(c->fore_));
        if (c && c->back_ != kDefaultColor) {
            SetBkColor(dc, resolveColor(c->back_));
            if (!c->backBrush_) c->backBrush_.reset(CreateSolidBrush(resolveColor(c->back_)));
            return reinterpret_cast<LRESULT>(c->backBrush_.get());
        }
        if (msg == WM_CTLCOLOREDIT) break;
        SetBkColor(dc, resolveColor(spec_.back));
        if (c && c->fore_ == kDefaultColor) SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        return reinterpret_cast<LRESULT>(backBrush());
    }
    case WM_COMMAND: {
        const WORD id = LOWORD(wp);
        const WORD code = HIWORD(wp);
        if (lp == 0 && code == 0 && !(id == IDOK || id == IDCANCEL)) {
            if (onMenu) onMenu(id);
            return 0;
        }
        if (id == IDOK || id == IDCANCEL) {
            for (auto& c : controls_) {
                const bool match = id == IDOK ? c->spec_.defaultButton : c->spec_.cancelButton;
                if (match && c->kind() == Kind::CommandButton && c->enabled()) {
                    if (c->onClick) c->onClick();
                    break;
                }
            }
            return 0;
        }
        if (Control* c = controlOf(reinterpret_cast<HWND>(lp))) c->commandFromWindow(code);
        return 0;
    }
    case DM_GETDEFID:
        for (auto& c : controls_)
            if (c->spec_.defaultButton && c->enabled())
                return MAKELRESULT(c->id(), DC_HASDEFID);
        return 0;
    case WM_TIMER:
        for (auto& t : timers_)
            if (t->id() == wp) {
                t->tick();
                break;
            }
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(hwnd_, f)) lastFocus_ = f;
        } else if (lastFocus_ && IsWindow(lastFocus_) && IsWindowEnabled(lastFocus_)) {
            SetFocus(lastFocus_);
            return 0;
        }
        break;
    case WM_CLOSE:
        if (onUnload && onUnload()) return 0;
        DestroyWindow(hwnd_);
        return 0;
    case WM_DESTROY:
        for (auto& t : timers_) KillTimer(hwnd_, t->id());
        if (quitOnDestroy) PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd_, msg, wp, lp);
}

LRESULT CALLBACK formProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        auto* f = static_cast<Form*>(cs->lpCreateParams);
        f->hwnd_ = wnd;
        SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(f));
    }
    auto* f = reinterpret_cast<Form*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
    if (!f) return DefWindowProcA(wnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(wnd, GWLP_USERDATA, 0);
        f->controls_.clear();
        f->hwnd_ = nullptr;
        return DefWindowProcA(wnd, msg, wp, lp);
    }
    try {
        return f->handle(msg, wp, lp);
    } catch (...) {
        // Nothing may unwind through the system's window code.
        reportHandlerFailure(wnd, msg);
        return DefWindowProcA(wnd, msg, wp, lp);
    }
}

}  // namespace ui
