#include "control.h"

#include "form.h"
#include "handler_failures.h"
#include "window_classes.h"

#include <algorithm>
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

bool isOwnClass(Kind k) {
    return k == Kind::Label || k == Kind::PictureBox || k == Kind::ImageBox;
}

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

// ------------------------------------------------------------- controls ----

Control::Control(Form& form, const ControlSpec& spec)
    : form_(form), spec_(spec), fore_(spec.fore), back_(spec.back), selected_(spec.value) {}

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

    hwnd_ = CreateWindowExA(ex, cls, spec_.caption, style, form_.pixels(spec_.left),
                            form_.pixels(spec_.top), form_.pixels(spec_.width), form_.pixels(spec_.height),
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
    loadImages();
    if (spec_.autoSize) fitToContent();
}

void Control::loadImages() {
    const int dpi = form_.dpi();
    if (spec_.iconResource)
        setIcon(static_cast<HICON>(form_.image(spec_.iconResource, IMAGE_ICON, metricAt(SM_CXICON, dpi),
                                               metricAt(SM_CYICON, dpi))));
    // The system scales the hot spot with the picture, so it stays where
    // the drawing puts it.
    if (spec_.cursorResource)
        cursor_ = static_cast<HCURSOR>(form_.image(spec_.cursorResource, IMAGE_CURSOR,
                                                   metricAt(SM_CXCURSOR, dpi), metricAt(SM_CYCURSOR, dpi)));
}

void Control::layOut() {
    SetWindowPos(hwnd_, nullptr, form_.pixels(spec_.left), form_.pixels(spec_.top), form_.pixels(spec_.width),
                 form_.pixels(spec_.height), SWP_NOZORDER | SWP_NOACTIVATE);
    font_ = form_.fontFor(spec_.font);
    SendMessageA(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    loadImages();
    if (spec_.autoSize) fitToContent();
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

void Control::paintOwn(HDC dc) {
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    const COLORREF back = resolveColor(back_ != kDefaultColor ? back_ : form_.spec().back);
    util::UniqueBrush brush(CreateSolidBrush(back));
    FillRect(dc, &rc, brush.get());
    if (icon_) DrawIconEx(dc, 0, 0, icon_, 0, 0, 0, nullptr, DI_NORMAL);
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
    if ((spec_.kind == Kind::PictureBox || spec_.link) && GetFocus() == hwnd_) DrawFocusRect(dc, &rc);
}

LRESULT Control::handleOwn(UINT msg, WPARAM wp, LPARAM lp) {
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
    case WM_GETDLGCODE:
        return spec_.kind == Kind::PictureBox ? DLGC_WANTCHARS : 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd_, msg, wp, lp);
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
