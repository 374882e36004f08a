// The shared window layer: forms laid out in twips from tables of controls,
// VB-style control events, timers and the message loop.
#pragma once

#include "handles.h"
#include "win.h"

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace ui {

// ---------------------------------------------------------------- twips ----

// Twips per pixel follow the display's real DPI (15 at 96 dots per inch).
double twipsPerPixelX();
double twipsPerPixelY();
int toPixelsX(double twips);
int toPixelsY(double twips);
double toTwipsX(int pixels);
double toTwipsY(int pixels);

// Screen size of the primary display, in twips.
double screenWidthTwips();
double screenHeightTwips();

// ------------------------------------------------------------- colours ----

// 0x800000xx names a system colour (button shadow, 3-D highlight, ...).
COLORREF resolveColor(COLORREF c);
constexpr COLORREF kSystemButtonShadow = 0x80000010;
constexpr COLORREF kSystemHighlight3D = 0x80000014;
constexpr COLORREF kSystemButtonFace = 0x8000000F;
constexpr COLORREF kSystemButtonText = 0x80000012;
constexpr COLORREF kSystemWindowText = 0x80000008;
// Use whatever the control kind shows by default.
constexpr COLORREF kDefaultColor = CLR_INVALID;

// ---------------------------------------------------------------- specs ----

struct FontSpec {
    const char* face = nullptr;  // null: the form's font
    double points = 8.25;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    BYTE charset = DEFAULT_CHARSET;
};

enum class Kind { Label, TextBox, CheckBox, OptionButton, CommandButton, PictureBox, ImageBox };
enum class Align { Left, Right, Center };

// One row of a form's control table. Designated initialisers let a row name
// only what differs from these defaults.
struct ControlSpec {
    Kind kind = Kind::Label;
    int id = 0;  // 100 and up: 1 and 2 are the dialog manager's OK and Cancel
    const char* caption = "";
    int left = 0, top = 0, width = 0, height = 0;  // twips, client coordinates
    int tabIndex = 0;
    FontSpec font{};
    COLORREF fore = kDefaultColor;
    COLORREF back = kDefaultColor;
    Align align = Align::Left;
    bool wordWrap = false;   // labels
    bool autoSize = false;   // labels: width and height follow the text
    bool border = false;     // labels, pictures, images: single-line border
    bool graphical = false;  // check boxes drawn as a push button that stays down
    bool defaultButton = false;
    bool cancelButton = false;
    bool enabled = true;
    bool value = false;   // check box ticked / option button selected
    int group = 0;        // option buttons with the same group exclude each other
    int maxLength = 0;    // text boxes; 0: no limit
    bool tabStop = true;  // focusable kinds only
    int iconResource = 0;  // images and pictures
};

enum class Border { Sizable, FixedDialog };
enum class Placement { WindowsDefault, CentreScreen, At };

struct FormSpec {
    const char* caption = "";
    int clientWidth = 0, clientHeight = 0;  // twips
    Border border = Border::Sizable;
    bool minMaxBoxes = true;
    bool taskbarButton = true;
    bool topmost = false;
    int iconResource = 0;
    int menuResource = 0;
    bool keyPreview = false;
    Placement placement = Placement::WindowsDefault;
    int left = 0, top = 0;  // twips, outer frame, with Placement::At
    COLORREF back = kSystemButtonFace;
    FontSpec font{"MS Sans Serif", 8.25};
};

struct MouseEvent {
    int button = 0;  // 1 left, 2 right, 4 middle
    int shift = 0;   // 1 shift, 2 ctrl, 4 alt
    double x = 0, y = 0;  // twips inside the control
    LPARAM raw = 0;       // the message's own lParam
};

class Form;

// ------------------------------------------------------------- controls ----

class Control {
public:
    Control(Form& form, const ControlSpec& spec);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    HWND hwnd() const { return hwnd_; }
    int id() const { return spec_.id; }
    Kind kind() const { return spec_.kind; }
    Form& form() const { return form_; }

    std::string text() const;
    void setText(const std::string& text);

    // Check boxes and option buttons. Changing the value from code runs the
    // click handler exactly when a user's click would, i.e. only on change.
    bool value() const;
    void setValue(bool on);

    bool enabled() const;
    void setEnabled(bool on);
    bool visible() const;
    void setFocus();

    COLORREF foreColor() const { return fore_; }
    COLORREF backColor() const { return back_; }
    void setForeColor(COLORREF c);
    void setBackColor(COLORREF c);
    // Labels, pictures and images: draws what is pending at once, without
    // waiting for a paint message (which costs several more calls into the
    // system than the drawing itself, for a control redrawn ten times a
    // second).
    void paintNow();

    void setCursor(HCURSOR cursor) { cursor_ = cursor; }
    HCURSOR cursor() const { return cursor_; }

    // Images and pictures draw this icon at its natural size; not owned.
    void setIcon(HICON icon);
    HICON icon() const { return icon_; }

    // Current rectangle in client twips of the form.
    double leftTwips() const;
    double topTwips() const;
    double widthTwips() const;
    double heightTwips() const;

    std::function<void()> onClick;
    std::function<void(const MouseEvent&)> onMouseDown;
    std::function<int(int key)> onKeyUp;  // returns the key code passed on

    const ControlSpec& spec() const { return spec_; }
    HFONT font() const { return font_; }

    // Window procedure entry for the layer's own control classes.
    LRESULT handleOwn(UINT msg, WPARAM wp, LPARAM lp);
    void fitToText();

private:
    friend class Form;
    void create();
    void commandFromWindow(WORD code);
    void paintOwn(HDC dc);

    Form& form_;
    ControlSpec spec_;
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;  // owned by the form's font cache
    COLORREF fore_, back_;
    util::UniqueBrush backBrush_;
    HCURSOR cursor_ = nullptr;
    HICON icon_ = nullptr;
    bool pressed_ = false;
    bool selected_ = false;  // option buttons keep their own state
};

// ---------------------------------------------------------------- timer ----

class Timer {
public:
    Timer(Form& form, UINT id, UINT intervalMs, bool enabled);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer();

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    UINT interval() const { return interval_; }
    void setInterval(UINT ms);
    UINT id() const { return id_; }

    std::function<void()> onTick;
    void tick() {
        if (onTick) onTick();
    }

private:
    friend class Form;
    void apply();
    Form& form_;
    UINT id_;
    UINT interval_;
    bool enabled_;
};

// ----------------------------------------------------------------- form ----

struct Shape {
    bool rectangle = false;  // else a line
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // twips; rectangles: left, top, width, height
    COLORREF color = 0;
    int widthPixels = 1;
    bool insideSolid = false;
};

class Form {
public:
    explicit Form(FormSpec spec);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    virtual ~Form();

    // Creates the window (hidden) and its controls, in tab order.
    void create(std::span<const ControlSpec> controls, HWND owner = nullptr);
    bool created() const { return hwnd_ != nullptr; }
    HWND hwnd() const { return hwnd_; }
    const FormSpec& spec() const { return spec_; }

    Control& control(int id);
    const Control& control(int id) const;
    Control* findControl(HWND wnd);

    void show();  // shows and activates
    void hide();
    bool visible() const;
    void setEnabled(bool on);
    bool enabled() const;
    void setCaption(const std::string& text);
    std::string caption() const;

    // Outer frame in twips, screen coordinates.
    double leftTwips() const;
    double topTwips() const;
    double widthTwips() const;
    double heightTwips() const;
    void setLeftTwips(double v);
    void setTopTwips(double v);
    void setWidthTwips(double v);
    void setHeightTwips(double v);
    void centreOnScreen();

    void addShape(const Shape& s);
    Timer& addTimer(UINT id, UINT intervalMs, bool enabled);

    // Closes the form as the close box does: onUnload may refuse.
    void unload();

    // The form's key handler; with keyPreview it sees every key release
    // before the focused control. Returns the code passed on (0 swallows).
    std::function<int(int key)> onKeyUp;
    // Return true to refuse the close.
    std::function<bool()> onUnload;
    std::function<void(int id)> onMenu;
    // F1 pressed anywhere in the form.
    std::function<void()> onHelp;
    // Posts WM_QUIT when the window is destroyed.
    bool quitOnDestroy = false;

    // Used by the message loop.
    bool preTranslate(MSG& msg);
    HFONT fontFor(const FontSpec& f);

protected:
    virtual LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);

private:
    friend LRESULT CALLBACK formProc(HWND, UINT, WPARAM, LPARAM);
    friend class Control;
    void paintShapes(HDC dc);
    HBRUSH backBrush();

    FormSpec spec_;
    HWND hwnd_ = nullptr;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<Shape> shapes_;
    std::vector<std::pair<std::string, util::UniqueFont>> fonts_;
    util::UniqueBrush backBrush_;
    HWND lastFocus_ = nullptr;
};

// -------------------------------------------------------- message loop ----

// Key preview, tab order, default and cancel buttons, then dispatch.
void dispatch(MSG& msg);
// Runs until WM_QUIT; returns its exit code.
int run();
// Handles what is queued now and returns; for tests and "DoEvents".
void doEvents();
// Pumps messages for about this long, never sleeping blindly.
void pumpFor(DWORD ms);
// Pumps until the predicate holds or the time is up; returns the predicate.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs);

HINSTANCE instance();
// A hidden owner keeps forms without a taskbar button off the taskbar while
// their caption stays an ordinary one.
HWND hiddenOwner();

}  // namespace ui
