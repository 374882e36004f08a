#include "form.h"

#include "accessible.h"
#include "appearance.h"
#include "checks.h"
#include "handler_failures.h"
#include "monitors.h"
#include "window_classes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace ui {

namespace {

RECT windowRect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
}

bool isArrowKey(WPARAM vk) { return vk == VK_LEFT || vk == VK_RIGHT || vk == VK_UP || vk == VK_DOWN; }

bool canFocus(const Control& c) {
    if (c.offClient()) return false;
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

Form::Form(FormSpec spec) : spec_(spec) {}

Form::~Form() {
    if (hwnd_) {
        quitOnDestroy = false;
        DestroyWindow(hwnd_);
    }
}

HFONT Form::fontFor(const FontSpec& f) {
    const FontSpec& base = spec_.font;
    const char* face = f.face ? f.face : base.face;
    // The size enters the key by its exact bits: formatting a double would
    // bring MinGW's whole printf family into every program.
    const std::string key = std::string(face ? face : "") + '|' +
                            std::to_string(std::bit_cast<std::uint64_t>(f.points)) + '|' + (f.bold ? 'b' : '-') +
                            (f.italic ? 'i' : '-') + (f.underline ? 'u' : '-') + std::to_string(f.charset);
    for (auto& cached : fonts_)
        if (cached.dpi == dpi() && cached.key == key) return cached.font.get();
    const int height = -static_cast<int>(std::lround(f.points * dpi() / 72.0));
    HFONT h = CreateFontA(height, 0, 0, 0, f.bold ? FW_BOLD : FW_NORMAL, f.italic, f.underline, FALSE, f.charset,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, face);
    if (!h) {
        // Text in the system's font is still text; the next layout tries again.
        fellBack("CreateFontA", "the font", face ? face : "", "the system's GUI font is used instead");
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    fonts_.push_back({key, dpi(), util::UniqueFont(h)});
    return h;
}

HANDLE Form::image(int resource, UINT type, int cx, int cy) {
    for (auto& cached : images_)
        if (cached.resource == resource && cached.type == type && cached.cx == cx && cached.cy == cy) {
            cached.dpi = dpi();
            return cached.icon ? static_cast<HANDLE>(cached.icon.get()) : static_cast<HANDLE>(cached.cursor.get());
        }
    HANDLE h = LoadImageA(instance(), MAKEINTRESOURCEA(resource), type, cx, cy, 0);
    if (!h) {
        // A window without its picture, or with the standard pointer, still
        // works; the next layout tries again.
        fellBack("LoadImageA", type == IMAGE_CURSOR ? "the pointer" : "the picture", std::to_string(resource),
                 type == IMAGE_CURSOR ? "the standard pointer is used instead" : "the window goes without it");
        return nullptr;
    }
    CachedImage entry{resource, type, cx, cy, dpi(), {}, {}};
    if (type == IMAGE_CURSOR)
        entry.cursor.reset(static_cast<HCURSOR>(h));
    else
        entry.icon.reset(static_cast<HICON>(h));
    images_.push_back(std::move(entry));
    return h;
}

HBRUSH Form::backBrush() {
    if (!backBrush_) backBrush_.reset(CreateSolidBrush(formBackColor(spec_.back, appearance::highContrast())));
    return backBrush_.get();
}

void Form::create(std::span<const ControlSpec> controls, HWND owner) {
    retired_.clear();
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
    centreOn_ = owner;  // the window it belongs to, never the hidden owner
    if (!spec_.taskbarButton && !owner) owner = hiddenOwner();
    if (spec_.taskbarButton && !owner) ex |= WS_EX_APPWINDOW;

    // The window owns its menu once it exists; until then, this does.
    util::UniqueMenu menuOwner;
    if (spec_.menuResource)
        menuOwner.reset(check(LoadMenuA(instance(), MAKEINTRESOURCEA(spec_.menuResource)), "LoadMenuA",
                              "the menu of the window", spec_.caption));
    HMENU menu = menuOwner.get();
    // Made at the system's DPI first: which monitor, and so which DPI, the
    // window gets is known only once it exists.
    dpiState_.begin(screenDpi(LOGPIXELSY));
    RECT r{0, 0, pixels(spec_.clientWidth), pixels(spec_.clientHeight)};
    frameForClient(r, style, menu != nullptr, ex, dpi());
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (spec_.placement == Placement::At) {
        x = toPixelsX(spec_.left);
        y = toPixelsY(spec_.top);
    }
    hwnd_ = check(CreateWindowExA(ex, kFormClass, spec_.caption, style, x, y, r.right - r.left, r.bottom - r.top, owner,
                                  menu, instance(), this),
                  "CreateWindowExA", "the window", spec_.caption);
    menuOwner.release();
    dpiState_.created();
    if (spec_.placement == Placement::CentreScreen) centreOnScreen();
    setWindowIcons();

    std::vector<const ControlSpec*> order;
    for (const auto& c : controls) order.push_back(&c);
    std::stable_sort(order.begin(), order.end(),
                     [](const ControlSpec* a, const ControlSpec* b) { return a->tabIndex < b->tabIndex; });
    const ControlSpec* previous = nullptr;
    for (const ControlSpec* c : order) {
        const bool continuesGroup = previous && c->kind == Kind::OptionButton && previous->kind == Kind::OptionButton &&
                                    previous->group == c->group;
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
        if (c.kind() == Kind::OptionButton && c.spec_.group == from.spec_.group && c.enabled() && c.visible() &&
            !c.offClient())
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

double Form::leftTwips() const { return toTwipsX(windowRect(hwnd_).left); }
double Form::topTwips() const { return toTwipsY(windowRect(hwnd_).top); }
double Form::widthTwips() const {
    const RECT r = windowRect(hwnd_);
    return twips(r.right - r.left);
}
double Form::heightTwips() const {
    const RECT r = windowRect(hwnd_);
    return twips(r.bottom - r.top);
}

void Form::setLeftTwips(double v) {
    SetWindowPos(hwnd_, nullptr, toPixelsX(v), windowRect(hwnd_).top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void Form::setTopTwips(double v) {
    SetWindowPos(hwnd_, nullptr, windowRect(hwnd_).left, toPixelsY(v), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
// A size set in twips is kept in twips, so that the form has it again at
// any other DPI, with no pixel lost or gained on the way.
void Form::setWidthTwips(double v) {
    outerWidth_ = v;
    const RECT r = windowRect(hwnd_);
    SetWindowPos(hwnd_, nullptr, 0, 0, pixels(v), r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}
void Form::setHeightTwips(double v) {
    outerHeight_ = v;
    const RECT r = windowRect(hwnd_);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, pixels(v), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::centreOnScreen() { monitors::centreOnMonitorOf(hwnd_, centreOn_); }

SIZE Form::frameSizeAt(int dpi) const {
    RECT r{0, 0, toPixels(spec_.clientWidth, dpi), toPixels(spec_.clientHeight, dpi)};
    frameForClient(r, static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_STYLE)), GetMenu(hwnd_) != nullptr,
                   static_cast<DWORD>(GetWindowLongPtrA(hwnd_, GWL_EXSTYLE)), dpi);
    return SIZE{outerWidth_ ? toPixels(*outerWidth_, dpi) : r.right - r.left,
                outerHeight_ ? toPixels(*outerHeight_, dpi) : r.bottom - r.top};
}

void Form::fitClientToTable() {
    // The frame the system really draws may differ from the one computed
    // for the DPI (a system that draws every frame at one DPI, or lacks the
    // call): the client area is what the table says all the same.
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int dx = outerWidth_ ? 0 : pixels(spec_.clientWidth) - client.right;
    const int dy = outerHeight_ ? 0 : pixels(spec_.clientHeight) - client.bottom;
    if (dx == 0 && dy == 0) return;
    const RECT r = windowRect(hwnd_);
    SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::setWindowIcons() {
    if (!spec_.iconResource) return;
    const int at = dpi();
    const auto icon = [&](int cx, int cy) {
        return reinterpret_cast<LPARAM>(image(spec_.iconResource, IMAGE_ICON, metricAt(cx, at), metricAt(cy, at)));
    };
    SendMessageA(hwnd_, WM_SETICON, ICON_BIG, icon(SM_CXICON, SM_CYICON));
    SendMessageA(hwnd_, WM_SETICON, ICON_SMALL, icon(SM_CXSMICON, SM_CYSMICON));
}

void Form::DpiSide::setFrame(SIZE size, const POINT* at) {
    UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (!at) flags |= SWP_NOMOVE;
    SetWindowPos(form_.hwnd_, nullptr, at ? at->x : 0, at ? at->y : 0, size.cx, size.cy, flags);
    form_.fitClientToTable();
}

void Form::DpiSide::layOutInside() {
    form_.setWindowIcons();
    for (auto& c : form_.controls_) c->layOut();
    form_.markOffClient();
    // The fonts of the old DPI are no longer selected into any control.
    const int dpi = form_.dpi();
    std::erase_if(form_.fonts_, [&](const CachedFont& f) { return f.dpi != dpi; });
}

void Form::DpiSide::dpiChangeDone() {
    InvalidateRect(form_.hwnd_, nullptr, TRUE);
    form_.dpiChanged();
    // Only the pictures asked for at this DPI are in use now; the program's
    // own layout above has had its chance to ask for its own again.
    const int dpi = form_.dpi();
    std::erase_if(form_.images_, [&](const CachedImage& i) { return i.dpi != dpi; });
}

bool Form::DpiSide::minimisedOrMaximised() const { return IsIconic(form_.hwnd_) || IsZoomed(form_.hwnd_); }
HMONITOR Form::DpiSide::currentMonitor() const { return MonitorFromWindow(form_.hwnd_, MONITOR_DEFAULTTONEAREST); }
int Form::DpiSide::systemDpiOfWindow() const { return dpiOf(form_.hwnd_); }

void Form::retireControls() {
    // A control's handler may be what destroyed the form (a popup menu it
    // opened may still be returning into it): its object lives on, without a
    // window, until the form is made again or goes. A screen reader that
    // still holds one of their objects is told the window is gone.
    for (auto& c : controls_) {
        releaseAccessible(c->accessible_);
        c->hwnd_ = nullptr;
    }
    retired_.insert(retired_.end(), std::make_move_iterator(controls_.begin()),
                    std::make_move_iterator(controls_.end()));
    controls_.clear();
}

void Form::followColors(bool tellChildren) {
    // Every brush made of the old colours goes; the next paint makes new ones.
    backBrush_.reset();
    for (auto& c : controls_) c->backBrush_.reset();
    // The system tells top-level windows only; native controls that keep
    // colours of their own (rich text) learn it from their parent.
    if (tellChildren)
        for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            SendMessageA(child, WM_SYSCOLORCHANGE, 0, 0);
    colorsChanged();
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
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

void Form::leaveOutOffClient(bool on) {
    leaveOutOffClient_ = on;
    markOffClient();
}

void Form::markOffClient() {
    // A minimised form has no client area to speak of: its controls stay as
    // they were until it is restored.
    if (!hwnd_ || IsIconic(hwnd_)) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    for (auto& c : controls_) {
        RECT r = windowRect(c->hwnd());
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
        RECT shown{};
        c->setOffClient(leaveOutOffClient_ && !IntersectRect(&shown, &r, &client));
    }
    // The keyboard never stays where the user cannot see it.
    const Control* focused = controlOf(GetFocus());
    if (!focused || !focused->offClient()) return;
    for (auto& c : controls_)
        if (canFocus(*c)) {
            c->setFocus();
            break;
        }
}

bool Form::accessKeyOnlyOffClient(const MSG& msg) {
    if (msg.message != WM_SYSCHAR && msg.message != WM_CHAR) return false;
    if (msg.message == WM_CHAR) {
        // Only where the dialog manager would take the key as one.
        auto copy = msg;
        const auto code = SendMessageA(msg.hwnd, WM_GETDLGCODE, msg.wParam, reinterpret_cast<LPARAM>(&copy));
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) return false;
    }
    const std::string typed(1, static_cast<char>(msg.wParam));
    const char key = accessKeyOf("&" + typed);
    if (key == 0) return false;
    bool any = false;
    for (auto& c : controls_) {
        if (accessKeyOf(c->text()) != key) continue;
        if (!c->offClient()) return false;
        any = true;
    }
    return any;
}

void Form::paintShapes(HDC dc) {
    const bool highContrast = appearance::highContrast();
    for (const Shape& s : shapes_) {
        util::UniquePen pen(
            CreatePen(s.insideSolid ? PS_INSIDEFRAME : PS_SOLID, s.widthPixels, lineColor(s.color, highContrast)));
        util::SelectObjectScope selPen(dc, pen.get());
        if (s.rectangle) {
            util::SelectObjectScope selBrush(dc, GetStockObject(NULL_BRUSH));
            Rectangle(dc, pixels(s.x1), pixels(s.y1), pixels(s.x1 + s.x2), pixels(s.y1 + s.y2));
        } else {
            MoveToEx(dc, pixels(s.x1), pixels(s.y1), nullptr);
            LineTo(dc, pixels(s.x2), pixels(s.y2));
        }
    }
}

bool Form::preTranslate(MSG& msg) {
    if (msg.hwnd != hwnd_ && !IsChild(hwnd_, msg.hwnd)) return false;
    if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP) {
        int key = static_cast<int>(msg.wParam);
        Control* c = findControl(msg.hwnd);
        if (spec_.keyPreview || !c) key = keyUp(key);
        if (key != 0 && c && c->onKeyUp) key = c->onKeyUp(key);
        if (key == 0) return true;
        msg.wParam = static_cast<WPARAM>(key);
    }
    if (msg.message == WM_KEYDOWN && spec_.keyPreview && keyDown(static_cast<int>(msg.wParam))) return true;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1 && helpRequested()) return true;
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
                // The focus arriving selects an option button already (the
                // button tells its parent it was clicked): both steps count
                // as the arrow's.
                struct Selecting {
                    bool& flag;
                    explicit Selecting(bool& f) : flag(f) { flag = true; }
                    ~Selecting() { flag = false; }
                } selecting(selectingByArrow_);
                next->setFocus();
                next->setValue(true);
                // The keyboard is in use: the focus shows from now on, as the
                // dialog manager would have it for its own arrows.
                SendMessageA(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
                // Drawn whole once the selection has settled: the button's own
                // drawing of its focus and check in between may leave the
                // focus rectangle (drawn inverted) switched off again.
                RedrawWindow(next->hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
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
    if (accessKeyOnlyOffClient(msg)) return true;
    return IsDialogMessageA(hwnd_, &msg) != FALSE;
}

LRESULT Form::handle(UINT msg, WPARAM wp, LPARAM lp) {
    if (const auto answer = dpiState_.handle(msg, wp, lp)) return *answer;
    switch (msg) {
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(hwnd_, &rc);
        FillRect(reinterpret_cast<HDC>(wp), &rc, backBrush());
        return 1;
    }
    case WM_PAINT: {
        const util::PaintDC dc(hwnd_);
        paintShapes(dc.get());
        return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: {
        Control* c = controlOf(reinterpret_cast<HWND>(lp));
        HDC dc = reinterpret_cast<HDC>(wp);
        if (appearance::highContrast()) {
            // The system's pairs, whatever the table says.
            if (msg == WM_CTLCOLOREDIT) break;
            SetTextColor(dc, appearance::sysColor(COLOR_BTNTEXT));
            SetBkColor(dc, appearance::sysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(backBrush());
        }
        if (c && c->fore_ != kDefaultColor) SetTextColor(dc, resolveColor(c->fore_));
        if (c && c->back_ != kDefaultColor) {
            SetBkColor(dc, resolveColor(c->back_));
            if (!c->backBrush_) c->backBrush_.reset(CreateSolidBrush(resolveColor(c->back_)));
            return reinterpret_cast<LRESULT>(c->backBrush_.get());
        }
        if (msg == WM_CTLCOLOREDIT) break;
        SetBkColor(dc, resolveColor(spec_.back));
        if (c && c->fore_ == kDefaultColor) SetTextColor(dc, appearance::sysColor(COLOR_BTNTEXT));
        return reinterpret_cast<LRESULT>(backBrush());
    }
    case WM_COMMAND: {
        const WORD id = LOWORD(wp);
        const WORD code = HIWORD(wp);
        if (lp == 0 && code == 0 && !(id == IDOK || id == IDCANCEL)) {
            menuCommand(id);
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
            if (c->spec_.defaultButton && c->enabled()) return MAKELRESULT(c->id(), DC_HASDEFID);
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
    case WM_ENTERSIZEMOVE: {
        const RECT r = windowRect(hwnd_);
        sizeBeforeDrag_ = SIZE{r.right - r.left, r.bottom - r.top};
        break;
    }
    case WM_EXITSIZEMOVE:
        // A size the user dragged is kept, in twips, for the next DPI.
        if (!IsZoomed(hwnd_)) {
            const RECT r = windowRect(hwnd_);
            if (r.right - r.left != sizeBeforeDrag_.cx) outerWidth_ = twips(r.right - r.left);
            if (r.bottom - r.top != sizeBeforeDrag_.cy) outerHeight_ = twips(r.bottom - r.top);
        }
        break;
    case WM_SIZE:
        markOffClient();
        break;
    case WM_SYSCOLORCHANGE:
        followColors(true);
        break;
    case WM_SETTINGCHANGE:
        // High contrast switched on or off, or a change that names nothing.
        if (wp == SPI_SETHIGHCONTRAST || wp == 0) followColors(false);
        break;
    case WM_CLOSE:
        if (cancelUnload()) return 0;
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
        f->retireControls();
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
