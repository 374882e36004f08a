#include "control.h"

#include "accessible.h"
#include "appearance.h"
#include "checks.h"
#include "form.h"
#include "handler_failures.h"
#include "late_bound.h"
#include "monitors.h"
#include "window_classes.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace ui {

namespace {

int shiftState() {
    int s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= 1;
    if (GetKeyState(VK_CONTROL) < 0) s |= 2;
    if (GetKeyState(VK_MENU) < 0) s |= 4;
    return s;
}

bool isOwnClass(Kind k) { return k == Kind::Label || k == Kind::PictureBox || k == Kind::ImageBox; }

SIZE iconSize(HICON icon) {
    SIZE s{0, 0};
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) return s;
    util::UniqueHandle<HBITMAP, util::GdiClose> colour(info.hbmColor), mask(info.hbmMask);
    BITMAP bm{};
    if (colour && GetObjectA(colour.get(), sizeof bm, &bm)) {
        s = {bm.bmWidth, bm.bmHeight};
    } else if (mask && GetObjectA(mask.get(), sizeof bm, &bm)) {
        s = {bm.bmWidth, bm.bmHeight / 2};  // a monochrome icon stacks its two masks
    }
    return s;
}

}  // namespace

// ---------------------------------------------------------------- colours ----

DrawColors ownControlColors(Kind kind, bool link, COLORREF fore, COLORREF back, COLORREF formBack, bool highContrast) {
    using appearance::sysColor;
    if (highContrast) {
        const COLORREF face = sysColor(COLOR_BTNFACE);
        const COLORREF text = link ? sysColor(COLOR_HOTLIGHT) : sysColor(COLOR_BTNTEXT);
        if (kind == Kind::PictureBox && back != kDefaultColor) return {text, resolveColor(back)};
        return {text, face};
    }
    return {resolveColor(fore != kDefaultColor ? fore : kSystemButtonText),
            resolveColor(back != kDefaultColor ? back : formBack)};
}

COLORREF formBackColor(COLORREF back, bool highContrast) {
    return highContrast ? appearance::sysColor(COLOR_BTNFACE) : resolveColor(back);
}

COLORREF lineColor(COLORREF color, bool highContrast) {
    return highContrast ? appearance::sysColor(COLOR_BTNTEXT) : resolveColor(color);
}

// ------------------------------------------------------------- controls ----

Control::Control(Form& form, const ControlSpec& spec)
    : form_(form), spec_(spec), fore_(spec.fore), back_(spec.back), selected_(spec.value) {}

Control::~Control() {
    releaseAccessible(accessible_);
    if (nativeProc_ && IsWindow(hwnd_)) {
        const auto proc = reinterpret_cast<LONG_PTR>(nativeProc_);
        if (spec_.wideCaption)
            SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, proc);
        else
            SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, proc);
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
    }
}

void Control::create(bool startsGroup) {
    // Each option group is one group for the dialog manager's arrow keys;
    // every other control is a group of its own, so arrows never wander.
    DWORD style = WS_CHILD | WS_VISIBLE | (startsGroup ? WS_GROUP : 0);
    DWORD ex = 0;
    const char* cls = kLabelClass;
    switch (spec_.kind) {
    case Kind::Label:
        cls = kLabelClass;
        if (spec_.link) style |= WS_TABSTOP;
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

    if (spec_.wideCaption && !isOwnClass(spec_.kind)) {
        // The class names are plain ASCII.
        const std::wstring wideClass(cls, cls + std::char_traits<char>::length(cls));
        hwnd_ = check(
            CreateWindowExW(ex, wideClass.c_str(), spec_.wideCaption, style, form_.pixels(spec_.left),
                            form_.pixels(spec_.top), form_.pixels(spec_.width), form_.pixels(spec_.height),
                            form_.hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec_.id)), instance(), this),
            "CreateWindowExW", "the control", spec_.caption);
    } else {
        hwnd_ = check(CreateWindowExA(ex, cls, spec_.caption, style, form_.pixels(spec_.left), form_.pixels(spec_.top),
                                      form_.pixels(spec_.width), form_.pixels(spec_.height), form_.hwnd(),
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec_.id)), instance(), this),
                      "CreateWindowExA", "the control", spec_.caption);
    }
    if (!isOwnClass(spec_.kind)) {
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        // Subclassed, so that a screen reader's question reaches the control.
        // A window made wide stays wide: its text never passes through a
        // code page on its way to the control's own procedure.
        const auto proc = reinterpret_cast<LONG_PTR>(&nativeControlProc);
        nativeProc_ = reinterpret_cast<WNDPROC>(spec_.wideCaption ? SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, proc)
                                                                  : SetWindowLongPtrA(hwnd_, GWLP_WNDPROC, proc));
    }

    font_ = form_.fontFor(spec_.font);
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    if (spec_.kind == Kind::TextBox && spec_.maxLength > 0)
        SendMessageA(hwnd_, EM_LIMITTEXT, static_cast<WPARAM>(spec_.maxLength), 0);
    if (spec_.kind == Kind::CheckBox || spec_.kind == Kind::OptionButton)
        SendMessageA(hwnd_, BM_SETCHECK, selected_ ? BST_CHECKED : BST_UNCHECKED, 0);
    loadImages();
    if (spec_.autoSize) fitToContent();
    updateTooltip();
}

void Control::loadImages() {
    const int dpi = form_.dpi();
    if (spec_.iconResource)
        setIcon(static_cast<HICON>(
            form_.image(spec_.iconResource, IMAGE_ICON, metricAt(SM_CXICON, dpi), metricAt(SM_CYICON, dpi))));
    // The system scales the hot spot with the picture, so it stays where
    // the drawing puts it.
    if (spec_.cursorResource)
        cursor_ = static_cast<HCURSOR>(
            form_.image(spec_.cursorResource, IMAGE_CURSOR, metricAt(SM_CXCURSOR, dpi), metricAt(SM_CYCURSOR, dpi)));
}

void Control::layOut() {
    SetWindowPos(hwnd_, nullptr, form_.pixels(spec_.left), form_.pixels(spec_.top), form_.pixels(spec_.width),
                 form_.pixels(spec_.height), SWP_NOZORDER | SWP_NOACTIVATE);
    font_ = form_.fontFor(spec_.font);
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    loadImages();
    if (spec_.autoSize) fitToContent();
    updateTooltip();
    InvalidateRect(hwnd_, nullptr, TRUE);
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
    if (spec_.autoSize) fitToContent();
    updateTooltip();
    if (isOwnClass(spec_.kind)) {
        InvalidateRect(hwnd_, nullptr, TRUE);
        // A text box is named by the label just before it.
        if (spec_.kind == Kind::Label) {
            const auto me = std::find_if(form_.controls_.begin(), form_.controls_.end(),
                                         [this](const auto& c) { return c.get() == this; });
            if (me != form_.controls_.end() && std::next(me) != form_.controls_.end())
                refreshAnnotation(**std::next(me));
        }
        // The system tells of the native controls' new text itself.
        raiseEvent(accessibleValue() ? EVENT_OBJECT_VALUECHANGE : EVENT_OBJECT_NAMECHANGE, hwnd_);
    } else {
        refreshAnnotation(*this);
    }
}

std::string Control::accessibleName() const {
    if (!accName_.empty()) return accName_;
    if (spec_.accName) return spec_.accName;
    switch (spec_.kind) {
    case Kind::Label:
        return text();
    case Kind::TextBox: {
        // A text box is named by the label made just before it.
        const Control* before = nullptr;
        for (const auto& c : form_.controls_) {
            if (c.get() == this) break;
            before = c.get();
        }
        return before && before->kind() == Kind::Label && !before->spec_.link ? before->text() : std::string();
    }
    case Kind::CheckBox:
    case Kind::OptionButton:
    case Kind::CommandButton:
        return withoutAccessKeyMarks(text());
    default:
        return {};
    }
}

void Control::setAccessibleName(const std::string& name) {
    if (name == accName_) return;
    accName_ = name;
    refreshAnnotation(*this);
    raiseEvent(EVENT_OBJECT_NAMECHANGE, hwnd_);
}

std::optional<std::string> Control::accessibleValue() const {
    if (onAccessibleValue) return onAccessibleValue();
    if (spec_.kind == Kind::TextBox) return text();
    // A label named by its heading has its text as value.
    if (spec_.kind == Kind::Label && (spec_.accName || !accName_.empty())) return text();
    return std::nullopt;
}

void Control::valueChanged() { raiseEvent(EVENT_OBJECT_VALUECHANGE, hwnd_); }

void Control::setAccessibleDescription(const std::string& description) {
    if (description == accDescription_) return;
    accDescription_ = description;
    raiseEvent(EVENT_OBJECT_DESCRIPTIONCHANGE, hwnd_);
}

bool Control::focusable() const {
    switch (spec_.kind) {
    case Kind::Label:
        return spec_.link && enabled();
    case Kind::ImageBox:
        return false;
    default:
        return spec_.tabStop && enabled();
    }
}

bool Control::wantsTabStop() const {
    if (offClient_) return false;
    switch (spec_.kind) {
    case Kind::Label:
        return spec_.link;
    case Kind::ImageBox:
        return false;
    case Kind::OptionButton:
        // Like any option group, only the selected button is a tab stop.
        return spec_.tabStop && selected_;
    default:
        return spec_.tabStop;
    }
}

void Control::setOffClient(bool off) {
    if (offClient_ == off) return;
    offClient_ = off;
    LONG_PTR st = GetWindowLongPtrA(hwnd_, GWL_STYLE);
    st = wantsTabStop() ? (st | WS_TABSTOP) : (st & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtrA(hwnd_, GWL_STYLE, st);
    raiseEvent(EVENT_OBJECT_STATECHANGE, hwnd_);
}

char accessKeyOf(const std::string& caption) {
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] != '&') {
            // A single character in the low word is lowered in place, by the
            // rules of the user's code page.
            const auto ch = static_cast<UINT_PTR>(static_cast<unsigned char>(caption[i + 1]));
            return static_cast<char>(reinterpret_cast<UINT_PTR>(CharLowerA(reinterpret_cast<LPSTR>(ch))));
        }
        ++i;
    }
    return 0;
}

bool Control::value() const {
    if (spec_.kind == Kind::OptionButton) return selected_;
    return SendMessageA(hwnd_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Control::setValue(bool on) {
    if (spec_.kind == Kind::CheckBox) {
        if (value() == on) return;
        SendMessageA(hwnd_, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        raiseEvent(EVENT_OBJECT_STATECHANGE, hwnd_);
        if (onClick) onClick();
        return;
    }
    if (spec_.kind != Kind::OptionButton || selected_ == on) return;
    auto mark = [](Control& c, bool sel) {
        c.selected_ = sel;
        SendMessageA(c.hwnd_, BM_SETCHECK, sel ? BST_CHECKED : BST_UNCHECKED, 0);
        raiseEvent(EVENT_OBJECT_STATECHANGE, c.hwnd_);
        LONG_PTR st = GetWindowLongPtrA(c.hwnd_, GWL_STYLE);
        st = c.wantsTabStop() ? (st | WS_TABSTOP) : (st & ~static_cast<LONG_PTR>(WS_TABSTOP));
        SetWindowLongPtrA(c.hwnd_, GWL_STYLE, st);
    };
    if (!on) {
        mark(*this, false);
        return;
    }
    for (auto& other : form_.controls_)
        if (other.get() != this && other->spec_.kind == Kind::OptionButton && other->spec_.group == spec_.group &&
            other->selected_)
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

double Control::leftTwips() const { return form_.twips(rectInParent(hwnd_).left); }
double Control::topTwips() const { return form_.twips(rectInParent(hwnd_).top); }
double Control::widthTwips() const {
    const RECT r = rectInParent(hwnd_);
    return form_.twips(r.right - r.left);
}
double Control::heightTwips() const {
    const RECT r = rectInParent(hwnd_);
    return form_.twips(r.bottom - r.top);
}

void Control::fitToContent() {
    int w = 0, h = 0;
    if (spec_.kind == Kind::Label) {
        util::WindowDC dc = util::WindowDC::ofClient(hwnd_);
        if (!dc) return;
        util::SelectObjectScope sel(dc.get(), font_);
        const std::string t = text();
        RECT r{0, 0, 0, 0};
        UINT flags = DT_CALCRECT | DT_NOPREFIX;
        if (spec_.wordWrap) {
            r.right = form_.pixels(spec_.width);
            flags |= DT_WORDBREAK;
        } else {
            flags |= DT_SINGLELINE;
        }
        DrawTextA(dc.get(), t.c_str(), -1, &r, flags);
        w = r.right - r.left;
        h = r.bottom - r.top;
    } else if (spec_.kind == Kind::PictureBox) {
        const SIZE s = iconSize(icon_);
        if (s.cx <= 0 || s.cy <= 0) return;
        w = s.cx;
        h = s.cy;
    } else {
        return;
    }
    if (spec_.border) {
        w += 2 * metricAt(SM_CXBORDER, form_.dpi());
        h += 2 * metricAt(SM_CYBORDER, form_.dpi());
    }
    // A link grows round its text by the room its focus cue needs, so that
    // the text stays where the table puts it.
    if (const int m = focusMargin(); m > 0) {
        w += 2 * m;
        h += 2 * m;
        const int right = form_.pixels(spec_.left + spec_.width) + m;
        const int left = spec_.align == Align::Right ? right - w : form_.pixels(spec_.left) - m;
        SetWindowPos(hwnd_, nullptr, left, form_.pixels(spec_.top) - m, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    // A label aligned right stays flush with the right edge its table gives
    // it, so that its text ends where the layout has it end; any other keeps
    // its left edge.
    if (spec_.kind == Kind::Label && spec_.align == Align::Right) {
        const int right = form_.pixels(spec_.left + spec_.width);
        SetWindowPos(hwnd_, nullptr, right - w, rectInParent(hwnd_).top, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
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

UINT Control::labelFormat() const {
    UINT flags = DT_NOPREFIX;
    // A cut that says so, on the one line the label has room for; wrapping
    // would only push the rest below the label, out of sight.
    flags |= spec_.ellipsis ? DT_SINGLELINE | DT_END_ELLIPSIS : DT_WORDBREAK;
    if (spec_.align == Align::Right) flags |= DT_RIGHT;
    if (spec_.align == Align::Center) flags |= DT_CENTER;
    return flags;
}

std::string Control::shownText() const {
    std::string t = text();
    if (spec_.kind != Kind::Label || !spec_.ellipsis) return t;
    util::WindowDC dc = util::WindowDC::ofClient(hwnd_);
    if (!dc) return t;
    util::SelectObjectScope sel(dc.get(), font_);
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    // DrawText writes the shortened text back, up to four characters longer.
    t.append(4, '\0');
    DrawTextA(dc.get(), t.data(), -1, &rc, labelFormat() | DT_CALCRECT | DT_MODIFYSTRING);
    t.resize(t.find('\0'));
    return t;
}

std::string Control::tooltipText() const {
    if (!tooltip_) return "";
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;  // what comctl32 before version 6 knows
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = form_.hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    if (!SendMessageA(tooltip_, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool))) return "";
    std::string whole(tip_.size() + 1, '\0');
    tool.lpszText = whole.data();
    SendMessageA(tooltip_, TTM_GETTEXTA, whole.size(), reinterpret_cast<LPARAM>(&tool));
    whole.resize(whole.find('\0'));
    return whole;
}

void Control::updateTooltip() {
    if (spec_.kind != Kind::Label || !spec_.ellipsis) return;
    std::string whole = text();
    tip_ = shownText() != whole ? whole : std::string();
    applyTooltip();
}

void Control::setTooltip(const std::string& tip) {
    if (tip == tip_) return;
    tip_ = tip;
    // Made at the first hover: a program whose tooltips nobody looks at
    // never loads comctl32.
    if (tooltip_) applyTooltip();
}

void Control::applyTooltip() {
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;  // what comctl32 before version 6 knows
    // The control relays its own mouse messages: a tooltip that subclassed it
    // would make the window a Unicode one and mangle its ANSI text.
    tool.uFlags = TTF_IDISHWND;
    tool.hwnd = form_.hwnd();
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
    if (tip_.empty()) {
        if (tooltip_) SendMessageA(tooltip_, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    if (!tooltip_) {
        // comctl32 is bound when the first tooltip is made: a program that
        // never shows one never loads it.
        static const bool registered = [] {
            const auto init =
                util::lateBound<decltype(&::InitCommonControlsEx)>("comctl32.dll", "InitCommonControlsEx");
            INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
            return init && init(&icc) != FALSE;
        }();
        (void)registered;
        tooltip_ = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                   CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, form_.hwnd(), nullptr,
                                   instance(), nullptr);
        if (!tooltip_) return;
    }
    // Any width at all also lets a tip break at its "\n".
    fitTooltipToMonitor();
    std::string copy = tip_;  // the call takes no const text
    tool.lpszText = copy.data();
    TTTOOLINFOA existing = tool;
    existing.lpszText = nullptr;
    if (SendMessageA(tooltip_, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&existing)))
        SendMessageA(tooltip_, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    else
        SendMessageA(tooltip_, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

int Control::focusMargin() const { return spec_.link ? std::max(2, toPixels(30, form_.dpi())) : 0; }

void Control::paintOwn(HDC dc) {
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    const DrawColors colors =
        ownControlColors(spec_.kind, spec_.link, fore_, back_, form_.spec().back, appearance::highContrast());
    util::UniqueBrush brush(CreateSolidBrush(colors.back));
    FillRect(dc, &rc, brush.get());
    if (icon_) DrawIconEx(dc, 0, 0, icon_, 0, 0, 0, nullptr, DI_NORMAL);
    if (spec_.kind == Kind::Label) {
        util::SelectObjectScope sel(dc, font_);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, colors.text);
        const std::string t = text();
        // A link's text keeps clear of the focus cue drawn round its edge.
        RECT textRect = rc;
        InflateRect(&textRect, -focusMargin(), -focusMargin());
        DrawTextA(dc, t.c_str(), -1, &textRect, labelFormat());
    }
    if ((spec_.kind == Kind::PictureBox || spec_.link) && GetFocus() == hwnd_) DrawFocusRect(dc, &rc);
    if (spec_.focusCueFor) {
        const Control* focused = form_.controlOf(GetFocus());
        if (focused && focused->id() == spec_.focusCueFor) DrawFocusRect(dc, &rc);
    }
}

void Control::fitTooltipToMonitor() {
    // A tooltip shows one line however long, clipped by the screen; given a
    // width it wraps, and the label's monitor (where the tooltip shows) can
    // hold the whole of a long text. The width is the text's: the tooltip's
    // own margins and frame come on top, a quarter of an inch is kept for them
    // on each side.
    const RECT area = monitors::workAreaOf(hwnd_);
    const int width = std::max<int>(area.right - area.left - 2 * toPixels(360, form_.dpi()), 1);
    if (width == tooltipWidth_) return;
    tooltipWidth_ = width;
    SendMessageA(tooltip_, TTM_SETMAXTIPWIDTH, 0, width);
}

LRESULT Control::handleOwn(UINT msg, WPARAM wp, LPARAM lp) {
    if (!tooltip_ && !tip_.empty() && msg == WM_MOUSEMOVE) applyTooltip();
    // The window may have moved to another monitor since the tip was made.
    if (tooltip_ && msg == WM_MOUSEMOVE) fitTooltipToMonitor();
    if (tooltip_ && msg >= WM_MOUSEFIRST && msg <= WM_MBUTTONUP) {
        MSG relayed{hwnd_, msg, wp, lp, static_cast<DWORD>(GetMessageTime()), {}};
        SendMessageA(tooltip_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
    }
    switch (msg) {
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        const util::PaintDC dc(hwnd_);
        paintOwn(dc.get());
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
            e.x = form_.twips(static_cast<short>(LOWORD(lp)));
            e.y = form_.twips(static_cast<short>(HIWORD(lp)));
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
    case BM_CLICK:
        // What a screen reader's default action and the dialog manager ask of a clickable control.
        if (onClick && IsWindowEnabled(hwnd_)) onClick();
        return 0;
    case WM_GETOBJECT:
        if (const LRESULT r = answerGetObject(*this, wp, lp)) return r;
        break;
    case WM_GETDLGCODE:
        // A plain label is a static for the dialog manager and for screen
        // readers, which name the next control after it; a link is a button.
        if (spec_.kind == Kind::PictureBox) return DLGC_WANTCHARS;
        if (spec_.kind == Kind::Label && spec_.link) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        return DLGC_STATIC;
    default:
        break;
    }
    return DefWindowProcA(hwnd_, msg, wp, lp);
}

LRESULT Control::handleNative(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_GETOBJECT:
        if (const LRESULT r = answerGetObject(*this, wp, lp)) return r;
        break;
    case WM_DESTROY:
        clearAnnotation(*this);
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // An image that shows this control's focus draws it or takes it away.
        for (const auto& c : form_.controls_)
            if (c->spec_.focusCueFor == spec_.id) InvalidateRect(c->hwnd_, nullptr, TRUE);
        break;
    default:
        break;
    }
    return callNative(msg, wp, lp);
}

LRESULT Control::callNative(UINT msg, WPARAM wp, LPARAM lp) {
    return spec_.wideCaption ? CallWindowProcW(nativeProc_, hwnd_, msg, wp, lp)
                             : CallWindowProcA(nativeProc_, hwnd_, msg, wp, lp);
}

LRESULT CALLBACK nativeControlProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* c = reinterpret_cast<Control*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
    if (!c || c->hwnd() != wnd || !c->nativeProc_) return DefWindowProcA(wnd, msg, wp, lp);
    try {
        return c->handleNative(msg, wp, lp);
    } catch (...) {
        reportHandlerFailure(wnd, msg);
        return c->callNative(msg, wp, lp);
    }
}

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
        reportHandlerFailure(wnd, msg);
        return DefWindowProcA(wnd, msg, wp, lp);
    }
}

}  // namespace ui
