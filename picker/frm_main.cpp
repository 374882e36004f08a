#include "frm_main.h"

#include "colour_names.h"
#include "effects.h"
#include "frm_help.h"
#include "monitors.h"
#include "mouse_hook.h"
#include "notation.h"
#include "resource.h"

#include <cmath>

namespace picker {

namespace {

using ui::ControlSpec;
using ui::Kind;

const ui::FontSpec kWingdings{.face = "Wingdings", .points = 8.25, .charset = SYMBOL_CHARSET};
// The size toggle shows a glyph; a screen reader says what pressing it does.
constexpr const char* kExpandName = "Expand";
constexpr const char* kCompactName = "Compact";

// Tab order decides the creation order; optStyle(5) really comes after Stay On Top.
// One control a row, its properties packed as in a form file.
// clang-format off
const ControlSpec kControls[] = {
    {.kind = Kind::TextBox, .id = FrmMain::Text1, .left = 345, .top = 30, .width = 1125, .height = 300, .tabIndex = 0,
     .accName = "Colour value"},
    {.kind = Kind::PictureBox, .id = FrmMain::Picture1, .left = 0, .top = 30, .width = 300, .height = 300,
     .tabIndex = 1, .back = 0x00FFFFFF, .border = true, .accName = "Swatch"},
    // The toggle's arrow is Wingdings' glyph 0xDA, named by its own code point:
    // the byte 0xDA would be another character, and so another glyph, under
    // a Cyrillic, Greek or East Asian code page.
    {.kind = Kind::CheckBox, .id = FrmMain::Check1, .wideCaption = L"\xF0DA", .left = 1545, .top = 30, .width = 870,
     .height = 300, .tabIndex = 2, .font = kWingdings, .graphical = true, .accName = kExpandName},
    {.kind = Kind::OptionButton, .id = FrmMain::optStyle0 + 0, .caption = "= &&H Style (Programming)", .left = 30,
     .top = 510, .width = 2775, .height = 315, .tabIndex = 3},
    {.kind = Kind::OptionButton, .id = FrmMain::optStyle0 + 1, .caption = "=\"#0000\" Style (HTML)", .left = 30,
     .top = 750, .width = 2775, .height = 315, .tabIndex = 4},
    {.kind = Kind::OptionButton, .id = FrmMain::optStyle0 + 2, .caption = "Hex Value", .left = 30, .top = 990,
     .width = 2775, .height = 315, .tabIndex = 5, .value = true},
    {.kind = Kind::OptionButton, .id = FrmMain::optStyle0 + 3, .caption = "Decimal Value", .left = 30,
     .top = 1245, .width = 2775, .height = 315, .tabIndex = 6},
    {.kind = Kind::OptionButton, .id = FrmMain::optStyle0 + 4, .caption = "Octal", .left = 30, .top = 1515,
     .width = 2775, .height = 315, .tabIndex = 7},
    {.kind = Kind::OptionButton, .id = FrmMain::optStyle0 + 5, .caption = "RGB", .left = 30, .top = 1785,
     .width = 2775, .height = 315, .tabIndex = 10},
    {.kind = Kind::CommandButton, .id = FrmMain::Command1, .caption = "Choose", .left = 2925, .top = 585,
     .width = 1035, .height = 330, .tabIndex = 8},
    {.kind = Kind::CheckBox, .id = FrmMain::Check2, .caption = "Stay On Top", .left = 2610, .top = 75,
     .width = 1515, .height = 225, .tabIndex = 9},
    {.kind = Kind::CommandButton, .id = FrmMain::Command2_0, .caption = "Help", .left = 2925, .top = 990,
     .width = 1035, .height = 330, .tabIndex = 11},
    {.kind = Kind::CommandButton, .id = FrmMain::Command3, .caption = "About", .left = 2925, .top = 1380,
     .width = 1035, .height = 330, .tabIndex = 12},
    {.kind = Kind::CommandButton, .id = FrmMain::cmdExit, .caption = "Exit", .left = 2925, .top = 1785,
     .width = 1035, .height = 330, .tabIndex = 13},
};
// clang-format on

ui::FormSpec mainFormSpec() {
    return ui::FormSpec{.caption = "Ravlin",
                        .clientWidth = 4065,
                        .clientHeight = 2205,
                        .iconResource = IDI_RAVLIN,
                        .keyPreview = true,
                        .placement = ui::Placement::At};
}

// A stored switch is "1" or "0"; anything else is garbage and reads as off.
bool storedSwitch(const std::string& text) { return wholeNumber(numericValue(text), 0, 1).value_or(0) == 1; }

// Window coordinates must stay representable in pixels; a stored position
// beyond that (an overflowing or non-numeric text) falls back to centring.
std::optional<double> storedCoordinate(const std::string& text, double twipsPerPixel) {
    const double v = numericValue(text);
    if (!std::isfinite(v) || std::fabs(v / twipsPerPixel) > 32000) return std::nullopt;
    return v;
}

std::string wholeText(double twips) { return std::to_string(std::lround(twips)); }

}  // namespace

FrmMain::FrmMain(std::string application) : ui::Form(mainFormSpec()), settings_(std::move(application)) {}

std::string FrmMain::get(const char* key, const std::string& def) const {
    return settings_.get(kSection, key, def).value_or(def);
}

void FrmMain::Form_Load() {
    create(kControls);
    addShape({.x1 = 30, .y1 = 450, .x2 = 3975, .y2 = 450, .color = ui::kSystemButtonShadow});
    addShape({.x1 = 15, .y1 = 465, .x2 = 3960, .y2 = 465, .color = ui::kSystemHighlight3D});
    timer1_ = &addTimer(kSamplingTimer, 100, false);
    timer1_->onTick = [this] { Timer1_Timer(); };

    control(Command1).onClick = [this] { Command1_Click(); };
    control(Check1).onClick = [this] { Check1_Click(); };
    control(Check2).onClick = [this] { Check2_Click(); };
    for (int i = 0; i < 6; ++i) control(optStyle0 + i).onClick = [this, i] { optStyle_Click(i); };
    control(Command2_0).onClick = [this] { Command2_Click(0); };
    control(Command3).onClick = [this] { Command3_Click(); };
    control(cmdExit).onClick = [this] { cmdExit_Click(); };
    control(Picture1).onAccessibleValue = [this] { return control(Text1).text() + ", " + description_; };
    // The rows of the notation group overlap by their table geometry. Each
    // row already lies above the next (creation order, which is also the
    // tab order and so stays); clipped by the rows above it, a lower row no
    // longer paints over the descenders of the one above.
    for (int i = 0; i < 6; ++i) {
        const HWND row = control(optStyle0 + i).hwnd();
        SetWindowLongPtrA(row, GWL_STYLE, GetWindowLongPtrA(row, GWL_STYLE) | WS_CLIPSIBLINGS);
    }

    optionsWatch_.emplace(settings_.watch(kSection));
    // 1. Help lives beside the program.
    helpFile_ = helpFilePath();
    // 2. The notation; a stored number without an option button falls back to
    //    the default one. The text is built from the stored text itself, so a
    //    stored text that is not exactly the digit of the selected button
    //    ("02", " 2", "2.4", garbage) is mended so text and buttons agree.
    const std::string stored = get("Style", "2");
    const int style = static_cast<int>(wholeNumber(numericValue(stored), 0, 5).value_or(2));
    control(optStyle0 + style).setValue(true);
    if (stored != std::to_string(style)) {
        settings_.save(kSection, "Style", std::to_string(style));
        style_.reset();
    }
    // 3. and 4. Size toggle and stay-on-top; their click handlers apply them.
    control(Check1).setValue(storedSwitch(get("Window", "0")));
    control(Check2).setValue(storedSwitch(get("OnTop", "0")));
    // 5. The size for the toggle's state.
    applySize(control(Check1).value());
    // 6. and 7. The stored position, else centred with the size just applied
    //    on the work area of the window's monitor.
    const RECT centred = monitors::centredIn(frame(), monitors::workAreaOf(hwnd()));
    const double centreTop = ui::toTwipsY(centred.top), centreLeft = ui::toTwipsX(centred.left);
    setTopTwips(storedCoordinate(get("Top", wholeText(centreTop)), ui::twipsPerPixelY()).value_or(centreTop));
    setLeftTwips(storedCoordinate(get("Left", wholeText(centreLeft)), ui::twipsPerPixelX()).value_or(centreLeft));
    //    A place on no monitor today (one was unplugged, or the desktop
    //    shrank) would leave the window out of reach: it opens centred on the
    //    main monitor instead, whole. One with its caption bar partly off the
    //    work areas moves down and in until the caption can be seen and
    //    grabbed; the rest of the window may stay off the screen.
    const RECT wanted = frame();
    POINT client{0, 0};
    ClientToScreen(hwnd(), &client);
    const RECT place =
        monitors::placeWithCaptionShown(wanted, static_cast<int>(client.y - wanted.top), monitors::workAreas());
    if (place.left != wanted.left || place.top != wanted.top) {
        setTopTwips(ui::toTwipsY(place.top));
        setLeftTwips(ui::toTwipsX(place.left));
    }
    // The loupe's own values; a missing or bad one gives its default.
    loupeWanted_ = loupe::storedShown(get("Loupe", "1"));
    loupe_.setZoom(loupe::storedZoom(get("Zoom", std::to_string(loupe::kDefaultZoom))));
    average_ = colour_names::storedAverage(get("Average", "1"));
    loupe_.setArea(average_);
    // 8. and 9.
    control(Picture1).setBackColor(0x00FFFFFF);
    UpdateText();
    registerSystemKey();
}

RECT FrmMain::frame() const {
    RECT r{};
    GetWindowRect(hwnd(), &r);
    return r;
}

void FrmMain::applySize(bool expanded) {
    setHeightTwips(expanded ? kExpandedHeight : kCompactHeight);
    setWidthTwips(expanded ? kExpandedWidth : kCompactWidth);
    // The compact strip hides most controls: Tab, their access keys and
    // screen readers pass them by, as long as the strip is all there is.
    leaveOutOffClient(!expanded);
}

void FrmMain::Timer1_Timer() {
    COLORREF pixel = CLR_INVALID;
    {
        HWND desktop = GetDesktopWindow();
        util::WindowDC dc = util::WindowDC::ofWindow(desktop);
        const bool havePointer = nudged_ ? (pointer_ = *nudged_, true) : GetCursorPos(&pointer_) != FALSE;
        nudged_.reset();
        if (dc && havePointer) pixel = sampleAt(dc.get(), pointer_);
    }
    // The tick runs ten times a second for hours: the swatch is repainted
    // only for a colour it does not show yet, and then at once.
    ui::Control& swatch = control(Picture1);
    if (pixel != CLR_INVALID && pixel != swatch.backColor()) {
        swatch.setBackColor(pixel);
        swatch.paintNow();
    }
    UpdateText();
    loupe_.tick(pointer_);
}

COLORREF FrmMain::sampleAt(HDC screen, POINT p) {
    if (average_ <= 1) return GetPixel(screen, p.x, p.y);
    return area_.mean(screen, p, average_);
}

void FrmMain::describeColour() {
    const auto colour = static_cast<COLORREF>(currentColor());
    if (colour == described_ && pinned_ == describedPinned_) return;
    const bool sameColour = colour == described_;
    described_ = colour;
    describedPinned_ = pinned_;
    description_ = colour_names::description(colour, pinned_);
    control(Text1).setAccessibleDescription(description_);
    LoupeInfo info;
    info.name = colourName(colour);
    info.css = colour_names::nearestCssName(colour).value_or("");
    std::string tip = colour_names::nameLine(colour);
    if (pinned_) {
        info.pinned = pinned_;
        info.contrast = colour_names::contrastLine(colour, *pinned_);
        tip += "\n" + colour_names::contrastSentence(colour, *pinned_);
    }
    ui::Control& swatch = control(Picture1);
    swatch.setTooltip(tip);
    loupe_.setInfo(info);
    // A new colour's text tells of the new value; a new pin alone, here.
    if (sameColour) swatch.valueChanged();
}

void FrmMain::togglePin() {
    if (pinned_)
        pinned_.reset();
    else
        pinned_ = static_cast<COLORREF>(currentColor());
    describeColour();
    loupe_.refresh();
}

void FrmMain::stepAverage() {
    average_ = colour_names::nextAverage(average_);
    settings_.save(kSection, "Average", std::to_string(average_));
    loupe_.setArea(average_);
    // The new square's mean shows at once.
    Timer1_Timer();
    loupe_.refresh();
}

bool FrmMain::colourKeyDown(int key) {
    if (key != 'P' || GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0 || GetKeyState(VK_SHIFT) < 0)
        return false;
    // One pin or unpin a press, however long the key is held.
    if (!pinKeyDown_) togglePin();
    pinKeyDown_ = true;
    return true;
}

int FrmMain::fkey(int KeyCode) {
    if (KeyCode != VK_F2) return KeyCode;
    Timer1().setEnabled(!Timer1().enabled());
    showLoupeIfSampling();
    if (!Timer1().enabled()) samplingStopped();
    return 0;
}

void FrmMain::showLoupeIfSampling() {
    if (!Timer1().enabled() || !loupeWanted_) {
        loupe_.hide();
        return;
    }
    POINT p{};
    if (!GetCursorPos(&p)) p = pointer_;
    loupe_.show(p);
}

void FrmMain::toggleLoupe() {
    loupeWanted_ = !loupeWanted_;
    settings_.save(kSection, "Loupe", loupeWanted_ ? "1" : "0");
    showLoupeIfSampling();
}

bool FrmMain::samplingKeyDown(int key) {
    // Outside sampling every key does what it always did.
    if (!Timer1().enabled()) return false;
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    const int step = shift ? 10 : 1;
    switch (key) {
    case VK_LEFT:
        nudge(-step, 0);
        return true;
    case VK_RIGHT:
        nudge(step, 0);
        return true;
    case VK_UP:
        nudge(0, -step);
        return true;
    case VK_DOWN:
        nudge(0, step);
        return true;
    case VK_OEM_PLUS:
    case VK_ADD:
    case VK_OEM_MINUS:
    case VK_SUBTRACT:
        // Without Ctrl these are characters the text box may take.
        if (!ctrl) return false;
        [[fallthrough]];
    case VK_PRIOR:
    case VK_NEXT: {
        const bool in = key == VK_OEM_PLUS || key == VK_ADD || key == VK_PRIOR;
        const int zoom = in ? loupe::zoomIn(loupe_.zoom()) : loupe::zoomOut(loupe_.zoom());
        if (zoom != loupe_.zoom()) {
            loupe_.setZoom(zoom);
            settings_.save(kSection, "Zoom", std::to_string(zoom));
        }
        return true;
    }
    default:
        return false;
    }
}

void FrmMain::nudge(int dx, int dy) {
    POINT p{};
    if (!GetCursorPos(&p)) return;
    // Physical pixels on any monitor: the program is per-monitor aware. The
    // system keeps the pointer on the screen, so where it went is read back
    // by the sampling that follows at once. The pointer is first put where
    // it is: under Wine a late event of an earlier move can leave the
    // system's own idea of the pointer one move behind the display's, and a
    // move to that very place would then be dropped.
    SetCursorPos(p.x, p.y);
    const POINT to{p.x + dx, p.y + dy};
    SetCursorPos(to.x, to.y);
    // On a monitor the pointer is where it was put, even while a late event
    // (Wine's, with a hook waiting on another thread) still reports the
    // place before; off every monitor the system kept it in, and says where.
    if (MonitorFromPoint(to, MONITOR_DEFAULTTONULL)) nudged_ = to;
    Timer1_Timer();
}

void FrmMain::UpdateText() {
    // Every step compares first and touches the text box only where it
    // differs from what it should show: most ticks find nothing to change.
    // Every new colour comes through here; its name and contrast are ready
    // before the text box and the swatch tell of the new value.
    describeColour();
    ui::Control& text = control(Text1);
    const HWND box = text.hwnd();
    // Only while this window is the active one: setting the focus from
    // another window of the program (help, About) would activate this one
    // and take the keyboard away from the window the user is working in.
    // An arrow key walking the notation group keeps the focus there; the
    // text is still written and selected for when the focus comes back.
    if (!textFocused_ && !selectingByArrowKey() && visible() && enabled() && GetActiveWindow() == hwnd())
        text.setFocus();
    // "Style" is read again only when the store says its section changed
    // (another running copy may have changed it), so that a tick with
    // nothing changed reads nothing.
    const bool changed = !optionsWatch_ || optionsWatch_->changed();
    if (changed || !style_) {
        style_ = settings_.get(kSection, "Style", "2");
        followStoredStyle();
    }
    const std::optional<std::string>& style = style_;
    const std::string shown = text.text();
    const std::string wanted = style ? notationText(*style, currentColor()) : shown;
    DWORD start = 0, end = 0;
    SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const bool whole = start == 0 && end == shown.size();
    if (wanted == shown && whole) return;
    // The messages go to the text box itself, never to whichever window
    // happens to have the keyboard. Replacing the whole selection costs the
    // text box less work than setting its text, which selects, replaces and
    // moves the caret twice over; the box paints the result once, at its
    // next paint message.
    if (wanted != shown) {
        if (!whole) SendMessageA(box, EM_SETSEL, 0, -1);
        SendMessageA(box, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(wanted.c_str()));
        control(Picture1).valueChanged();
    }
    SendMessageA(box, EM_SETSEL, 0, -1);
}

void FrmMain::followStoredStyle() {
    // Only a change of the stored text moves the buttons: a text read again
    // after this window's own choice (written or not) leaves them alone.
    if (!style_ || style_ == storedStyle_) return;
    storedStyle_ = style_;
    for (int i = 0; i < 6; ++i) {
        ui::Control& option = control(optStyle0 + i);
        if (*style_ != std::to_string(i) || option.value()) continue;
        followingStore_ = true;
        option.setValue(true);
        followingStore_ = false;
    }
}

int FrmMain::keyUp(int key) {
    if (key == 'P') pinKeyDown_ = false;
    if (menuKeyReleased(key)) return 0;
    if (key == kLoupeKey && Timer1().enabled()) {
        toggleLoupe();
        return 0;
    }
    // Alt+F4 closes the window, whatever the sampling.
    if (key == kAverageKey && Timer1().enabled() && GetKeyState(VK_MENU) >= 0) {
        stepAverage();
        return 0;
    }
    return fkey(key);
}

bool FrmMain::helpRequested() {
    showHelp(hwnd(), helpFile_);
    return true;
}

LRESULT FrmMain::handle(UINT msg, WPARAM wp, LPARAM lp) {
    if (const auto answer = colourMessage(msg, wp, lp)) return *answer;
    if (msg == WM_COMMAND && LOWORD(wp) == Text1) {
        if (HIWORD(wp) == EN_SETFOCUS) textFocused_ = true;
        if (HIWORD(wp) == EN_KILLFOCUS) textFocused_ = false;
    }
    // The loupe goes with the window, and at once when the session ends.
    if (msg == WM_DESTROY || (msg == WM_ENDSESSION && wp)) loupe_.destroy();
    if (msg == WM_DISPLAYCHANGE) area_.forgetMonitor();
    return ui::Form::handle(msg, wp, lp);
}

void FrmMain::Command1_Click() {
    // The custom colours defined there are kept for the next time.
    const recent::Store store = recentColours();
    auto custom = store.custom();
    const auto before = custom;
    bool chosen = false;
    control(Picture1).setBackColor(ShowColorDialog(hwnd(), custom, &chosen));
    if (custom != before) store.saveCustom(custom);
    if (chosen) store.add(currentColor());
    ui::doEvents();
    UpdateText();
}

void FrmMain::Check1_Click() {
    const bool down = control(Check1).value();
    settings_.save(kSection, "Window", down ? "1" : "0");
    control(Check1).setAccessibleName(down ? kCompactName : kExpandName);
    applySize(down);
}

void FrmMain::Check2_Click() {
    settings_.save(kSection, "OnTop", control(Check2).value() ? "1" : "0");
    if (numericValue(get("OnTop", "0")) == 0)
        SetNotOnTop(hwnd());
    else
        SetOnTop(hwnd());
}

void FrmMain::optStyle_Click(int Index) {
    // Selected because the store already says so: nothing to write back.
    if (followingStore_) return;
    settings_.save(kSection, "Style", std::to_string(Index));
    style_.reset();
    UpdateText();
}

void FrmMain::Command2_Click(int) {
    // F1 goes to this window's own focused control, as a press would; posting
    // it keeps it from ever reaching another program.
    HWND target = GetFocus();
    if (!target || (target != hwnd() && !IsChild(hwnd(), target))) target = hwnd();
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyA(VK_F1, 0)) << 16;
    PostMessageA(target, WM_KEYDOWN, VK_F1, 1 | scan);
    PostMessageA(target, WM_KEYUP, VK_F1, 1 | scan | (LPARAM{3} << 30));
}

void FrmMain::Command3_Click() {
    // Modal by hand: this window takes no input until the About window
    // enables it again, while its own timer keeps sampling.
    about_ = std::make_unique<FrmAbout>(*this);
    about_->open();
    setEnabled(false);
    about_->Timer1().setInterval(1);
    about_->Timer1().setEnabled(true);
}

void FrmMain::cmdExit_Click() {
    // The process takes a while to end; the loupe goes now.
    loupe_.destroy();
    effects::current().exitProcess(0);
}

bool FrmMain::Form_Unload() {
    // The close is never refused: the loupe goes before anything else of it.
    loupe_.destroy();
    // A minimised or maximised window is saved where it would be restored.
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    double top = topTwips(), left = leftTwips();
    if ((IsIconic(hwnd()) || IsZoomed(hwnd())) && GetWindowPlacement(hwnd(), &wp)) {
        top = ui::toTwipsY(wp.rcNormalPosition.top);
        left = ui::toTwipsX(wp.rcNormalPosition.left);
    }
    settings_.save(kSection, "Top", wholeText(top));
    settings_.save(kSection, "Left", wholeText(left));
    return false;
}

}  // namespace picker
