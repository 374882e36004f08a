#include "ui.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace ui {

LRESULT CALLBACK formProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);

namespace {

constexpr const char* kFormClass = "UtilForm";
constexpr const char* kLabelClass = "UtilLabel";
constexpr const char* kPictureClass = "UtilPicture";
constexpr const char* kImageClass = "UtilImage";
constexpr const char* kOwnerClass = "UtilOwner";

int screenDpi(int index) {
    util::WindowDC dc = util::WindowDC::ofClient(nullptr);
    const int dpi = dc ? GetDeviceCaps(dc.get(), index) : 96;
    return dpi > 0 ? dpi : 96;
}

LRESULT CALLBACK ownControlProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);

void registerClasses() {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSA wc{};
    wc.hInstance = instance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);

    wc.lpfnWndProc = formProc;
    wc.lpszClassName = kFormClass;
    wc.style = CS_DBLCLKS;
    RegisterClassA(&wc);

    wc.lpfnWndProc = ownControlProc;
    wc.style = CS_DBLCLKS;
    for (const char* name : {kLabelClass, kPictureClass, kImageClass}) {
        wc.lpszClassName = name;
        RegisterClassA(&wc);
    }

    wc.lpfnWndProc = DefWindowProcA;
    wc.style = 0;
    wc.lpszClassName = kOwnerClass;
    RegisterClassA(&wc);
}

Form* formOf(HWND wnd) {
    if (!wnd) return nullptr;
    char cls[32] = {};
    if (!GetClassNameA(wnd, cls, sizeof cls) || lstrcmpA(cls, kFormClass) != 0) return nullptr;
    return reinterpret_cast<Form*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
}

int shiftState() {
    int s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= 1;
    if (GetKeyState(VK_CONTROL) < 0) s |= 2;
    if (GetKeyState(VK_MENU) < 0) s |= 4;
    return s;
}

bool isOwnClass(Kind k) {
    return k == Kind::Label || k == Kind::PictureBox || k == Kind::ImageBox;
}

bool canFocus(const Control& c) {
    switch (c.kind()) {
    case Kind::Label:
    case Kind::ImageBox:
        return false;
    default:
        return c.spec().tabStop && c.enabled();
    }
}

}  // namespace

// ---------------------------------------------------------------- twips ----

double twipsPerPixelX() { return 1440.0 / screenDpi(LOGPIXELSX); }
double twipsPerPixelY() { return 1440.0 / screenDpi(LOGPIXELSY); }
int toPixelsX(double twips) { return static_cast<int>(std::lround(twips / twipsPerPixelX())); }
int toPixelsY(double twips) { return static_cast<int>(std::lround(twips / twipsPerPixelY())); }
double toTwipsX(int pixels) { return pixels * twipsPerPixelX(); }
double toTwipsY(int pixels) { return pixels * twipsPerPixelY(); }
double screenWidthTwips() { return toTwipsX(GetSystemMetrics(SM_CXSCREEN)); }
double screenHeightTwips() { return toTwipsY(GetSystemMetrics(SM_CYSCREEN)); }

COLORREF resolveColor(COLORREF c) {
    if ((c & 0xFF000000u) == 0x80000000u) return GetSysColor(static_cast<int>(c & 0xFFu));
    return c;
}

HINSTANCE instance() { return GetModuleHandleA(nullptr); }

HWND hiddenOwner() {
    static HWND owner = nullptr;
    if (!owner || !IsWindow(owner)) {
        registerClasses();
        owner = CreateWindowExA(0, kOwnerClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                instance(), nullptr);
    }
    return owner;
}

// ------------------------------------------------------------- controls ----

Control::Control(Form& form, const ControlSpec& spec)
    : form_(form), spec_(spec), fore_(spec.fore), back_(spec.back), selected_(spec.value) {}

void Control::create() {
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD ex = 0;
    const char* cls = kLabelClass;
    switch (spec_.kind) {
    case Kind::Label:
        cls = kLabelClass;
        break;
    case Kind::PictureBox:
        cls = kPictureClass;
        if (spec_.tabStop) style |= WS_TABSTOP;
        break;
    case Kind::ImageBox:
        cls = kImageClass;
        break;
    case Kind::TextBox:
        cls = "EDIT";
        style |= ES_AUTOHSCROLL | ES_LEFT;
        ex |= WS_EX_CLIENTEDGE;
        if (spec_.tabStop) style |= WS_TABSTOP;
        break;
    case Kind::CheckBox:
        cls = "BUTTON";
        style |= BS_AUTOCHECKBOX | (spec_.graphical ? BS_PUSHLIKE : 0);
        if (spec_.tabStop) style |= WS_TABSTOP;
        break;
    case Kind::OptionButton:
        cls = "BUTTON";
        style |= BS_RADIOBUTTON;
        // Like any option group, only the selected button is a tab stop.
        if (spec_.tabStop && selected_) style |= WS_TABSTOP;
        break;
    case Kind::CommandButton:
        cls = "BUTTON";
        style |= spec_.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        if (spec_.tabStop) style |= WS_TABSTOP;
        break;
    }
    if (spec_.border && isOwnClass(spec_.kind)) style |= WS_BORDER;
    if (!spec_.enabled) style |= WS_DISABLED;

    hwnd_ = CreateWindowExA(ex, cls, spec_.caption, style, toPixelsX(spec_.left),
                            toPixelsY(spec_.top), toPixelsX(spec_.width), toPixelsY(spec_.height),
                            form_.hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec_.id)),
                            instance(), this);
    if (!hwnd_) throw std::runtime_error("control creation failed");
    if (!isOwnClass(spec_.kind)) SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    font_ = form_.fontFor(spec_.font);
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (spec_.kind == Kind::TextBox && spec_.maxLength > 0)
        SendMessageA(hwnd_, EM_LIMITTEXT, static_cast<WPARAM>(spec_.maxLength), 0);
    if (spec_.kind == Kind::CheckBox || spec_.kind == Kind::OptionButton)
        SendMessageA(hwnd_, BM_SETCHECK, selected_ ? BST_CHECKED : BST_UNCHECKED, 0);
    if (spec_.iconResource)
        setIcon(static_cast<HICON>(LoadImageA(instance(), MAKEINTRESOURCEA(spec_.iconResource),
                                              IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED)));
    if (spec_.autoSize) fitToText();
}

std::string Control::text() const {
    const int n = GetWindowTextLengthA(hwnd_);
    std::string s(static_cast<size_t>(n) + 1, '\0');
    const int got = GetWindowTextA(hwnd_, s.data(), n + 1);
    s.resize(static_cast<size_t>(std::max(got, 0)));
    return s;
}

void Control::setText(const std::string& text) {
    SetWindowTextA(hwnd_, text.c_str());
    if (spec_.autoSize) fitToText();
    if (isOwnClass(spec_.kind)) InvalidateRect(hwnd_, nullptr, TRUE);
}

bool Control::value() const {
    if (spec_.kind == Kind::OptionButton) return selected_;
    return SendMessageA(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Control::setValue(bool on) {
    if (spec_.kind == Kind::CheckBox) {
        if (value() == on) return;
        SendMessageA(hwnd_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        if (onClick) onClick();
        return;
    }
    if (spec_.kind != Kind::OptionButton || selected_ == on) return;
    auto mark = [](Control& c, bool sel) {
        c.selected_ = sel;
        SendMessageA(c.hwnd_, BM_SETCHECK, sel ? BST_CHECKED : BST_UNCHECKED, 0);
        LONG_PTR st = GetWindowLongPtrA(c.hwnd_, GWL_STYLE);
        st = (sel && c.spec_.tabStop) ? (st | WS_TABSTOP) : (st & ~static_cast<LONG_PTR>(WS_TABSTOP));
        SetWindowLongPtrA(c.hwnd_, GWL_STYLE, st);
    };
    if (!on) {
        mark(*this, false);
        return;
    }
    for (auto& other : form_.controls_)
        if (other.get() != this && other->spec_.kind == Kind::OptionButton &&
            other->spec_.group == spec_.group && other->selected_)
            mark(*other, false);
    mark(*this, true);
    if (onClick) onClick();
}

bool Control::enabled() const { return IsWindowEnabled(hwnd_) != FALSE; }
void Control::setEnabled(bool on) { EnableWindow(hwnd_, on ? TRUE : FALSE); }
bool Control::visible() const { return IsWindowVisible(hwnd_) != FALSE; }
void Control::setFocus() { SetFocus(hwnd_); }

void Control::setForeColor(COLORREF c) {
    fore_ = c;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void Control::setBackColor(COLORREF c) {
    back_ = c;
    backBrush_.reset();
    InvalidateRect(hwnd_, nullptr, TRUE);
}

void Control::paintNow() {
    if (!isOwnClass(spec_.kind)) return;
    if (util::WindowDC dc = util::WindowDC::ofClient(hwnd_)) paintOwn(dc.get());
    ValidateRect(hwnd_, nullptr);
}

void Control::setIcon(HICON icon) {
    icon_ = icon;
    InvalidateRect(hwnd_, nullptr, TRUE);
}

namespace {
RECT rectInParent(HWND wnd) {
    RECT r{};
    GetWindowRect(wnd, &r);
    MapWindowPoints(nullptr, GetParent(wnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}
}  // namespace

double Control::leftTwips() const { return toTwipsX(rectInParent(hwnd_).left); }
double Control::topTwips() const { return toTwipsY(rectInParent(hwnd_).top); }
double Control::widthTwips() const {
    const RECT r = rectInParent(hwnd_);
    return toTwipsX(r.right - r.left);
}
double Control::heightTwips() const {
    const RECT r = rectInParent(hwnd_);
    return toTwipsY(r.bottom - r.top);
}

void Control::fitToText() {
    util::WindowDC dc = util::WindowDC::ofClient(hwnd_);
    if (!dc) return;
    util::SelectObjectScope sel(dc.get(), font_);
    const std::string t = text();
    RECT r{0, 0, 0, 0};
    UINT flags = DT_CALCRECT | DT_NOPREFIX;
    if (spec_.wordWrap) {
        r.right = toPixelsX(spec_.width);
        flags |= DT_WORDBREAK;
    } else {
        flags |= DT_SINGLELINE;
    }
    DrawTextA(dc.get(), t.c_str(), -1, &r, flags);
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    if (spec_.border) {
        w += 2 * GetSystemMetrics(SM_CXBORDER);
        h += 2 * GetSystemMetrics(SM_CYBORDER);
    }
    SetWindowPos(hwnd_, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Control::commandFromWindow(WORD code) {
    if (code != BN_CLICKED) return;
    switch (spec_.kind) {
    case Kind::OptionButton:
        setValue(true);
        break;
    case Kind::CheckBox:
    case Kind::CommandButton:
        if (onClick) onClick();
        break;
    default:
        break;
    }
}

void Control::paintOwn(HDC dc) {
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    const COLORREF back = resolveColor(back_ != kDefaultColor ? back_ : form_.spec().back);
    util::UniqueBrush brush(CreateSolidBrush(back));
    FillRect(dc, &rc, brush.get());
    if (icon_) DrawIconEx(dc, 0, 0, icon_, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
    if (spec_.kind == Kind::Label) {
        util::SelectObjectScope sel(dc, font_);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, resolveColor(fore_ != kDefaultColor ? fore_ : kSystemButtonText));
        UINT flags = DT_NOPREFIX | DT_WORDBREAK;
        if (spec_.align == Align::Right) flags |= DT_RIGHT;
        if (spec_.align == Align::Center) flags |= DT_CENTER;
        const std::string t = text();
        DrawTextA(dc, t.c_str(), -1, &rc, flags);
    }
    if (spec_.kind == Kind::PictureBox && GetFocus() == hwnd_) DrawFocusRect(dc, &rc);
}

LRESULT Control::handleOwn(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        paintOwn(dc);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(hwnd_, nullptr, TRUE);
        break;
    case WM_SETFONT:
        font_ = reinterpret_cast<HFONT>(wp);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font_);
    case WM_SETCURSOR:
        if (cursor_ && LOWORD(lp) == HTCLIENT) {
            SetCursor(cursor_);
            return TRUE;
        }
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const int button = (msg == WM_RBUTTONDOWN) ? 2 : (msg == WM_MBUTTONDOWN) ? 4 : 1;
        // Capture only serves to tell a click from a press released elsewhere;
        // a control without a click handler keeps none (a tray icon's reports
        // arrive as presses that never see a release). The second press of a
        // double-click is no new click.
        if (msg == WM_LBUTTONDOWN && onClick) {
            pressed_ = true;
            SetCapture(hwnd_);
        }
        if (onMouseDown) {
            MouseEvent e;
            e.button = button;
            e.shift = shiftState();
            e.x = toTwipsX(static_cast<short>(LOWORD(lp)));
            e.y = toTwipsY(static_cast<short>(HIWORD(lp)));
            e.raw = lp;
            onMouseDown(e);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const bool was = pressed_;
        pressed_ = false;
        if (GetCapture() == hwnd_) ReleaseCapture();
        RECT rc{};
        GetClientRect(hwnd_, &rc);
        const POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
        if (was && PtInRect(&rc, pt) && onClick) onClick();
        return 0;
    }
    case WM_CAPTURECHANGED:
        pressed_ = false;
        return 0;
    case WM_GETDLGCODE:
        return spec_.kind == Kind::PictureBox ? DLGC_WANTCHARS : 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd_, msg, wp, lp);
}

namespace {
LRESULT CALLBACK ownControlProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* c = reinterpret_cast<Control*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
    if (!c || !c->hwnd()) return DefWindowProcA(wnd, msg, wp, lp);
    try {
        return c->handleOwn(msg, wp, lp);
    } catch (...) {
        return DefWindowProcA(wnd, msg, wp, lp);
    }
}
}  // namespace

// ---------------------------------------------------------------- timer ----

Timer::Timer(Form& form, UINT id, UINT intervalMs, bool enabled)
    : form_(form), id_(id), interval_(intervalMs), enabled_(enabled) {
    apply();
}

Timer::~Timer() {
    if (form_.hwnd()) KillTimer(form_.hwnd(), id_);
}

void Timer::setEnabled(bool on) {
    enabled_ = on;
    apply();
}

void Timer::setInterval(UINT ms) {
    interval_ = ms;
    apply();
}

void Timer::apply() {
    if (!form_.hwnd()) return;
    if (enabled_ && interval_ > 0)
        SetTimer(form_.hwnd(), id_, interval_, nullptr);  // resets the period, as a new interval should
    else
        KillTimer(form_.hwnd(), id_);
}

// ----------------------------------------------------------------- form ----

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
    for (const ControlSpec* c : order) {
        controls_.push_back(std::make_unique<Control>(*this, *c));
        controls_.back()->create();
    }
    for (auto& t : timers_) t->apply();
}

Control& Form::control(int id) {
    for (auto& c : controls_)
        if (c->id() == id) return *c;
    throw std::out_of_range("no such control");
}

const Control& Form::control(int id) const { return const_cast<Form*>(this)->control(id); }

Control* Form::findControl(HWND wnd) {
    for (; wnd && wnd != hwnd_; wnd = GetParent(wnd))
        for (auto& c : controls_)
            if (c->hwnd() == wnd) return c.get();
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
        Control* c = findControl(reinterpret_cast<HWND>(lp));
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
        for (auto& c : controls_)
            if (c->id() == id) {
                c->commandFromWindow(code);
                break;
            }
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
        return DefWindowProcA(wnd, msg, wp, lp);
    }
}

// -------------------------------------------------------- message loop ----

void dispatch(MSG& msg) {
    HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    if (Form* f = formOf(root); f && f->preTranslate(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

int run() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) dispatch(msg);
    return static_cast<int>(msg.wParam);
}

void doEvents() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT) dispatch(msg);
}

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        doEvents();
        if (done && done()) return true;
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) return done ? done() : false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(timeoutMs - spent, 10), QS_ALLINPUT);
    }
}

void pumpFor(DWORD ms) { pumpUntil(nullptr, ms); }

}  // namespace ui
