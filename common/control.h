// Controls made from table rows: the native ones (text box, check box,
// option button, command button) and the layer's own self-drawn ones (label,
// picture box, image box), with VB-style events.
#pragma once

#include "handles.h"
#include "units.h"
#include "win.h"

#include <functional>
#include <optional>
#include <string>

namespace ui {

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
    // Native controls: a caption in Unicode, which no code page changes (a
    // symbol font's glyph); the control is then a Unicode window.
    const wchar_t* wideCaption = nullptr;
    int left = 0, top = 0, width = 0, height = 0;  // twips, client coordinates
    int tabIndex = 0;
    FontSpec font{};
    COLORREF fore = kDefaultColor;
    COLORREF back = kDefaultColor;
    Align align = Align::Left;
    bool wordWrap = false;   // labels
    bool ellipsis = false;   // labels: one line; a text that does not fit ends in "..." where it is cut
                             // and shows whole as the label's tooltip
    bool autoSize = false;   // labels: width and height follow the text (aligned right: flush
                             // right); pictures: their picture
    bool border = false;     // labels, pictures, images: single-line border
    bool link = false;       // labels: a Tab stop that Enter and Space click, like the mouse
    bool graphical = false;  // check boxes drawn as a push button that stays down
    bool defaultButton = false;
    bool cancelButton = false;
    bool enabled = true;
    bool value = false;      // check box ticked / option button selected
    int group = 0;           // option buttons with the same group exclude each other
    int maxLength = 0;       // text boxes; 0: no limit
    bool tabStop = true;     // focusable kinds only
    int iconResource = 0;    // images and pictures, drawn at the form's DPI
    int cursorResource = 0;  // labels, pictures, images: the pointer over them, at the form's DPI
    // What a screen reader calls the control where its caption is none or
    // misleading; for a label, its heading (the label's text is then its value).
    const char* accName = nullptr;
    // Images: the control (by id) whose focus this image shows, for a control
    // too small to show its own.
    int focusCueFor = 0;
};

struct MouseEvent {
    int button = 0;       // 1 left, 2 right, 4 middle
    int shift = 0;        // 1 shift, 2 ctrl, 4 alt
    double x = 0, y = 0;  // twips inside the control
    LPARAM raw = 0;       // the message's own lParam
};

class Form;

// The access key a caption marks with "&", lower case; 0 for none ("&&" is
// an ampersand shown, not a mark).
char accessKeyOf(const std::string& caption);

// ---------------------------------------------------------------- colours ----

// The colours the layer's own controls draw with. Outside high contrast,
// what the table and the program set (system colours resolved); in high
// contrast the system's pairs: button text on button face, links in the
// hot-track colour. A picture's own background is its content (a colour
// swatch) and stays.
struct DrawColors {
    COLORREF text, back;
};
DrawColors ownControlColors(Kind kind, bool link, COLORREF fore, COLORREF back, COLORREF formBack, bool highContrast);
// The same for a form's background, and for its lines and shapes.
COLORREF formBackColor(COLORREF back, bool highContrast);
COLORREF lineColor(COLORREF color, bool highContrast);

// ------------------------------------------------------------- controls ----

class Control {
public:
    Control(Form& form, const ControlSpec& spec);
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    ~Control();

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

    // Labels with an ellipsis: the text as drawn (cut short with "..." where
    // it does not fit), and the tooltip that then shows it whole ("" when the
    // text fits and there is none).
    std::string shownText() const;
    std::string tooltipText() const;
    // Labels, pictures and images: a tooltip of the program's own ("" for
    // none), lines parted by "\n". The tooltip window is made when the
    // pointer first comes over the control.
    void setTooltip(const std::string& tip);

    // Current rectangle in client twips of the form, at the form's DPI.
    double leftTwips() const;
    double topTwips() const;
    double widthTwips() const;
    double heightTwips() const;

    std::function<void()> onClick;
    std::function<void(const MouseEvent&)> onMouseDown;
    std::function<int(int key)> onKeyUp;  // returns the key code passed on

    // What a screen reader reads: the name (the table's, one set here, or
    // what the control shows), and the value, where it has one.
    std::string accessibleName() const;
    void setAccessibleName(const std::string& name);
    std::optional<std::string> accessibleValue() const;
    // A value the program gives, such as a swatch's colour in words.
    std::function<std::string()> onAccessibleValue;
    // Tells a screen reader that the value has changed.
    void valueChanged();
    // What a screen reader reads after name and value, such as what a colour
    // value means; a change is told to it at once.
    const std::string& accessibleDescription() const { return accDescription_; }
    void setAccessibleDescription(const std::string& description);
    // Whether the keyboard can reach the control.
    bool focusable() const;
    // Left out because it lies wholly outside the form's client area, while
    // the form leaves such controls out (see Form::leaveOutOffClient).
    bool offClient() const { return offClient_; }

    const ControlSpec& spec() const { return spec_; }
    HFONT font() const { return font_; }

    // Window procedure entry for the layer's own control classes.
    LRESULT handleOwn(UINT msg, WPARAM wp, LPARAM lp);
    // Labels take the size of their text, pictures of their picture.
    void fitToContent();
    // The space a link keeps around its text for its focus cue, in pixels.
    int focusMargin() const;

private:
    friend class Form;
    void create(bool startsGroup);
    // Places the control from its table row at the form's DPI, with the
    // font, icon and cursor made for that DPI.
    void layOut();
    void loadImages();
    void commandFromWindow(WORD code);
    void paintOwn(HDC dc);
    UINT labelFormat() const;
    // Gives a label with an ellipsis the tooltip its text needs, or none.
    void updateTooltip();
    // Makes, updates or removes the tooltip for tip_.
    void applyTooltip();
    // Lets the tooltip wrap a long text within the control's monitor.
    void fitTooltipToMonitor();
    // The native controls' windows pass through here first.
    friend LRESULT CALLBACK nativeControlProc(HWND, UINT, WPARAM, LPARAM);
    friend LRESULT answerGetObject(Control&, WPARAM, LPARAM);
    friend void refreshAnnotation(Control&);
    friend void clearAnnotation(Control&);
    LRESULT handleNative(UINT msg, WPARAM wp, LPARAM lp);
    // Whether Tab stops here: what its kind and table say, unless left out.
    bool wantsTabStop() const;
    void setOffClient(bool off);
    // The native control's own procedure, in the character set its window has.
    LRESULT callNative(UINT msg, WPARAM wp, LPARAM lp);

    Form& form_;
    ControlSpec spec_;
    HWND hwnd_ = nullptr;
    HFONT font_ = nullptr;  // owned by the form's font cache
    COLORREF fore_, back_;
    util::UniqueBrush backBrush_;
    HCURSOR cursor_ = nullptr;
    HICON icon_ = nullptr;
    HWND tooltip_ = nullptr;  // owned by the form's window, made when first needed
    int tooltipWidth_ = 0;    // the widest the tooltip may be, in pixels
    std::string tip_;
    bool pressed_ = false;
    bool selected_ = false;  // option buttons keep their own state
    bool offClient_ = false;
    std::string accName_;
    std::string accDescription_;
    IUnknown* accessible_ = nullptr;  // made at the first question, released with the control
    // Native controls: whether the system's object carries the layer's name
    // (given at the first question), and the name it was given.
    enum class Annotation { NotAsked, Given, Refused };
    Annotation annotation_ = Annotation::NotAsked;
    std::string annotatedName_;
    WNDPROC nativeProc_ = nullptr;
};

}  // namespace ui
