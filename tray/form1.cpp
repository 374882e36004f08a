#include "form1.h"

#include "effects.h"
#include "resource.h"
#include "tray_icon.h"

namespace tray {

namespace {

using ui::ControlSpec;
using ui::Kind;

const ui::FontSpec kBold{.face = "MS Sans Serif", .points = 8.25, .bold = true};

// Tab order follows the reading order of the focusable controls; the picture
// box only carries the icon and takes no keyboard. The tooltip's label comes
// just before its text box, which a screen reader names after it; each icon
// shows the focus of the option button under it, too narrow to show its own.
// One control a row, its properties packed as in a form file.
// clang-format off
const ControlSpec kControls[] = {
    {.kind = Kind::Label, .id = Form1::Label5_0, .caption = "Select an Icon", .left = 120, .top = 120,
     .width = 1155, .height = 195, .tabIndex = 11},
    {.kind = Kind::ImageBox, .id = Form1::Image1_0 + 0, .left = 1380, .top = 120, .width = 480, .height = 480,
     .tabIndex = 12, .iconResource = IDI_TRAY_INFO,
     .accName = "Information", .focusCueFor = Form1::Option1_0 + 0},
    {.kind = Kind::ImageBox, .id = Form1::Image1_0 + 1, .left = 1980, .top = 120, .width = 480, .height = 480,
     .tabIndex = 13, .iconResource = IDI_TRAY_WARNING,
     .accName = "Warning", .focusCueFor = Form1::Option1_0 + 1},
    {.kind = Kind::ImageBox, .id = Form1::Image1_0 + 2, .left = 2580, .top = 120, .width = 480, .height = 480,
     .tabIndex = 14, .iconResource = IDI_TRAY_QUESTION,
     .accName = "Question", .focusCueFor = Form1::Option1_0 + 2},
    {.kind = Kind::ImageBox, .id = Form1::Image1_0 + 3, .left = 3180, .top = 120, .width = 480, .height = 480,
     .tabIndex = 15, .iconResource = IDI_TRAY_ERROR,
     .accName = "Error", .focusCueFor = Form1::Option1_0 + 3},
    {.kind = Kind::OptionButton, .id = Form1::Option1_0 + 0, .caption = "Option1", .left = 1500, .top = 600,
     .width = 255, .height = 255, .tabIndex = 1, .value = true, .accName = "Information"},
    {.kind = Kind::OptionButton, .id = Form1::Option1_0 + 1, .caption = "Option1", .left = 2100, .top = 600,
     .width = 255, .height = 255, .tabIndex = 2, .accName = "Warning"},
    {.kind = Kind::OptionButton, .id = Form1::Option1_0 + 2, .caption = "Option1", .left = 2700, .top = 600,
     .width = 255, .height = 255, .tabIndex = 3, .accName = "Question"},
    {.kind = Kind::OptionButton, .id = Form1::Option1_0 + 3, .caption = "Option1", .left = 3300, .top = 600,
     .width = 255, .height = 255, .tabIndex = 4, .accName = "Error"},
    {.kind = Kind::CheckBox, .id = Form1::chkFlash, .caption = "Flash", .left = 180, .top = 600, .width = 795,
     .height = 255, .tabIndex = 0},
    {.kind = Kind::Label, .id = Form1::Label6, .caption = "Tooltip in Tray:", .left = 120, .top = 1020,
     .width = 2055, .height = 195, .tabIndex = 5},
    {.kind = Kind::TextBox, .id = Form1::txtTip, .caption = "This is the tooltip", .left = 60, .top = 1200,
     .width = 3015, .height = 315, .tabIndex = 6, .maxLength = 63},
    {.kind = Kind::CommandButton, .id = Form1::cmdChangeTip, .caption = "Change", .left = 3120, .top = 1200,
     .width = 735, .height = 315, .tabIndex = 7},
    {.kind = Kind::PictureBox, .id = Form1::Picture1, .left = 120, .top = 1620, .width = 375, .height = 315,
     .tabIndex = 10, .border = true, .tabStop = false, .accName = "Notification icon's window"},
    {.kind = Kind::Label, .id = Form1::Label5_1, .caption = "This is the Picturebox that recieves the messages",
     .left = 540, .top = 1680, .width = 3855, .height = 195, .tabIndex = 16},
    {.kind = Kind::Label, .id = Form1::Label5_2, .caption = "This is a gray icon used for the flash ", .left = 1800,
     .top = 2100, .width = 2595, .height = 195, .tabIndex = 17},
    {.kind = Kind::ImageBox, .id = Form1::Image2, .left = 4500, .top = 1920, .width = 540, .height = 540,
     .tabIndex = 18, .border = true, .iconResource = IDI_TRAY_GRAY, .accName = "Gray flash icon"},
    {.kind = Kind::Label, .id = Form1::Label5_3,
     .caption = "pellock, by the Utilities Project", .left = 60, .top = 2460,
     .width = 3855, .height = 255, .tabIndex = 19},
    {.kind = Kind::Label, .id = Form1::Label5_4, .caption = "https://www.example.org/", .left = 60, .top = 2700,
     .width = 3855, .height = 255, .tabIndex = 20, .font = kBold},
    {.kind = Kind::CommandButton, .id = Form1::cmdClose, .caption = "Close", .left = 4080, .top = 60,
     .width = 1095, .height = 375, .tabIndex = 8},
    {.kind = Kind::CommandButton, .id = Form1::cmdUnload, .caption = "Unload", .left = 4080, .top = 540,
     .width = 1095, .height = 375, .tabIndex = 9},
};
// clang-format on

ui::FormSpec formSpec() {
    return ui::FormSpec{.caption = Form1::kCaption,
                        .clientWidth = 5265,
                        .clientHeight = 2970,
                        .border = ui::Border::FixedDialog,
                        .minMaxBoxes = false,
                        .taskbarButton = false,
                        .placement = ui::Placement::At,
                        .left = 1425,
                        .top = 2250};
}

}  // namespace

Form1::Form1() : ui::Form(formSpec()) {}

Form1::~Form1() {
    // The base class destroys the window after this class is gone; the icon
    // must not outlive the loop that ended without a close (WM_QUIT).
    if (hwnd()) removeIcon();
}

void Form1::Form_Load() {
    create(kControls);
    addShape({.rectangle = true, .x1 = 60, .y1 = 60, .x2 = 3855, .y2 = 915, .color = ui::kSystemWindowText});
    timer1_ = &addTimer(kFlashTimer, 1000, true);
    timer1_->onTick = [this] { Timer1_Timer(); };
    clickTimer_ = &addTimer(kClickTimer, GetDoubleClickTime(), false);
    clickTimer_->onTick = [this] {
        clickTimer_->setEnabled(false);
        iconAction(clicks_.waitOver());
    };
    retryTimer_ = &addTimer(kRetryTimer, kRetryInterval, false);
    retryTimer_->onTick = [this] { retryAdd(); };
    // The shell tells every top-level window when its taskbar starts anew;
    // run elevated, the program would never hear it from the shell's lower
    // integrity level without leave.
    taskbarCreated_ = RegisterWindowMessageA("TaskbarCreated");
    if (taskbarCreated_) effects::current().allowMessage(hwnd(), taskbarCreated_);

    for (int i = 0; i < 4; ++i) {
        control(Option1_0 + i).onClick = [this, i] { Option1_Click(i); };
        control(Image1_0 + i).onClick = [this, i] { Image1_Click(i); };
    }
    control(cmdChangeTip).onClick = [this] { cmdChangeTip_Click(); };
    control(Picture1).onMouseDown = [this](const ui::MouseEvent& e) { Picture1_MouseDown(e); };
    control(cmdClose).onClick = [this] { cmdClose_Click(); };
    control(cmdUnload).onClick = [this] { cmdUnload_Click(); };

    shownIcon_ = iconOf(0);
    shownTip_ = control(txtTip).text();
    iconRemoved_ = false;
    addIconOrShow();
    if (iconAdded_) hide();
}

HICON Form1::iconOf(int index) const { return control(Image1_0 + index).icon(); }
HICON Form1::grayIcon() const { return control(Image2).icon(); }

void Form1::notify(DWORD message, NOTIFYICONDATAA record) { effects::current().notifyIcon(message, &record); }

bool Form1::addIcon() {
    NOTIFYICONDATAA record = addRecord(iconOwner(), shownIcon_, shownTip_);
    iconAdded_ = effects::current().notifyIcon(NIM_ADD, &record) != FALSE;
    return iconAdded_;
}

void Form1::addIconOrShow() {
    retryTimer_->setEnabled(false);
    if (addIcon()) return;
    // Without the icon a hidden window could never be reached again: it
    // shows instead, and the icon follows when the shell takes it, on a try
    // again or when the notification area announces itself (TaskbarCreated).
    show();
    retriesLeft_ = kRetries;
    retryTimer_->setEnabled(true);
}

void Form1::retryAdd() {
    // Taken meanwhile (a new taskbar), taken now, or tried often enough.
    if (iconAdded_ || addIcon() || --retriesLeft_ <= 0) retryTimer_->setEnabled(false);
}

void Form1::removeIcon() {
    if (iconRemoved_) return;
    iconRemoved_ = true;
    iconAdded_ = false;
    if (retryTimer_) retryTimer_->setEnabled(false);
    notify(NIM_DELETE, deleteRecord(iconOwner()));
}

void Form1::setIcon(HICON icon) {
    shownIcon_ = icon;
    grayShown_ = icon == grayIcon();
    notify(NIM_MODIFY, iconRecord(iconOwner(), icon));
}

void Form1::Option1_Click(int Index) {
    currentIcon_ = static_cast<short>(Index);
    setIcon(iconOf(Index));
}

void Form1::Image1_Click(int Index) {
    // Like a user's click, this runs Option1_Click only when the button was not selected.
    control(Option1_0 + Index).setValue(true);
}

void Form1::cmdChangeTip_Click() {
    shownTip_ = control(txtTip).text();
    notify(NIM_MODIFY, tipRecord(iconOwner(), shownTip_));
}

void Form1::Timer1_Timer() {
    const FlashStep step = flashStep(control(chkFlash).value(), chosenIconShown_);
    if (step.show == FlashIcon::Gray) setIcon(grayIcon());
    if (step.show == FlashIcon::Chosen) setIcon(iconOf(currentIcon_));
    chosenIconShown_ = step.chosenShownAfter;
}

void Form1::Picture1_MouseDown(const ui::MouseEvent& e) {
    if (e.button != 1) return;
    const IconAction action = clicks_.report(e.raw);
    if (clicks_.waiting() != clickTimer_->enabled()) {
        clickTimer_->setInterval(GetDoubleClickTime());  // the user may have changed it
        clickTimer_->setEnabled(clicks_.waiting());
    }
    iconAction(action);
}

void Form1::iconAction(IconAction action) {
    switch (action) {
    case IconAction::OpenMenu:
        MyPopupmenu();
        break;
    case IconAction::ShowWindow:
        show();  // shows, brings to the front and gives the keyboard to the window
        break;
    case IconAction::None:
        break;
    }
}

void Form1::cmdClose_Click() {
    // Hidden without an icon, the window would be out of reach for good.
    if (iconAdded_) hide();
}

void Form1::cmdUnload_Click() { unload(); }

void Form1::Form_Unload() {
    removeIcon();
    effects::current().exitProcess(0);
}

void Form1::MyPopupmenu() { menu_.MyPopupmenu(); }

void Form1::showFromMenu() { ShowWindow(hwnd(), SW_SHOW); }
void Form1::removeFromMenu() { unload(); }

void Form1::keyboardBackToIcon() {
    if (iconAdded_) notify(NIM_SETFOCUS, deleteRecord(iconOwner()));
}

bool Form1::cancelUnload() {
    Form_Unload();
    return false;
}

// Pictures are made again for a new DPI and the old ones freed: the
// notification area gets the same picture, made anew.
void Form1::dpiChanged() {
    HICON now = grayShown_ ? grayIcon() : iconOf(currentIcon_);
    if (iconAdded_)
        setIcon(now);
    else
        shownIcon_ = now;
}

LRESULT Form1::handle(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == taskbarCreated_ && taskbarCreated_ != 0) {
        if (!iconRemoved_) addIconOrShow();
        return 0;
    }
    if (msg == WM_DESTROY) removeIcon();
    if (msg == WM_ENDSESSION) {
        if (wp) Form_Unload();
        return 0;
    }
    return ui::Form::handle(msg, wp, lp);
}

}  // namespace tray
