// A form: a top-level window created from a table of controls, with tab
// order, default and cancel buttons, key preview, timers, lines and shapes.
#pragma once

#include "control.h"
#include "handles.h"
#include "timer.h"
#include "win.h"
#include "window_dpi.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ui {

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

// ----------------------------------------------------------------- form ----

struct Shape {
    bool rectangle = false;              // else a line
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
    // The control whose window, or a window inside it, this is; or none.
    Control* findControl(HWND wnd);
    // The control whose window this is: a child of this form; or none.
    Control* controlOf(HWND wnd) const;

    void show();  // shows and activates
    void hide();
    bool visible() const;
    void setEnabled(bool on);
    bool enabled() const;
    void setCaption(const std::string& text);
    std::string caption() const;

    // The DPI the form is laid out at: its monitor's. Twips of sizes and of
    // places inside the form convert at this DPI.
    int dpi() const { return dpiState_.dpi(); }
    int pixels(double twips) const { return toPixels(twips, dpi()); }
    double twips(int pixels) const { return toTwips(pixels, dpi()); }

    // Outer frame in twips. Its place is in screen twips at the system's DPI,
    // which is the same for every monitor, so that a stored place brings the
    // window back to the same monitor; its size is at the form's own DPI.
    double leftTwips() const;
    double topTwips() const;
    double widthTwips() const;
    double heightTwips() const;
    void setLeftTwips(double v);
    void setTopTwips(double v);
    void setWidthTwips(double v);
    void setHeightTwips(double v);
    // Centres the form on the work area of its monitor, or of the monitor
    // of the window it belongs to.
    void centreOnScreen();

    void addShape(const Shape& s);
    Timer& addTimer(UINT id, UINT intervalMs, bool enabled);

    // Closes the form as the close box does: cancelUnload may refuse.
    void unload();

    // While on, a control wholly outside the client area (the form made
    // smaller than its layout) is out of the tab order, its access key does
    // nothing and screen readers read it as off-screen; the keyboard is never
    // left on one. Off (at first), every control is as its table says.
    void leaveOutOffClient(bool on);

    // True while an arrow key is selecting an option of a group: the click
    // handler then runs, and the focus must stay in the group.
    bool selectingByArrowKey() const { return selectingByArrow_; }
    // Posts WM_QUIT when the window is destroyed.
    bool quitOnDestroy = false;

    // Used by the message loop.
    bool preTranslate(MSG& msg);
    // A font at the form's DPI, owned by the form.
    HFONT fontFor(const FontSpec& f);
    // An icon or cursor of the program's resources at the given size, owned
    // by the form and kept for its lifetime (a tray icon may still show it).
    HANDLE image(int resource, UINT type, int cx, int cy);

protected:
    // A program's form extends the layer's handling by overriding these;
    // each does nothing more by default.
    //
    // The form's key handler; with keyPreview it sees every key release
    // before the focused control, else those outside any control. Returns
    // the code passed on (0 swallows).
    virtual int keyUp(int key) { return key; }
    // With keyPreview, sees every key press (auto-repeats included) before
    // the focused control and the form's own keys; true swallows it.
    virtual bool keyDown(int /*key*/) { return false; }
    // The form is about to close (close box, Alt+F4, unload()): true keeps
    // it open.
    virtual bool cancelUnload() { return false; }
    // A command of the form's menu.
    virtual void menuCommand(int /*id*/) {}
    // F1 pressed anywhere in the form: true when the form answered it (the
    // key is then used up).
    virtual bool helpRequested() { return false; }
    // After the layer has laid the form out again at a new DPI, for the
    // layout a program does beyond its tables.
    virtual void dpiChanged() {}
    // After the system's colours or high contrast changed, for colours a
    // program keeps beyond the layer's.
    virtual void colorsChanged() {}
    // Any message, before the layer's own handling; what an override does
    // not take goes on to Form::handle.
    virtual LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);

private:
    friend LRESULT CALLBACK formProc(HWND, UINT, WPARAM, LPARAM);
    friend class Control;
    void paintShapes(HDC dc);
    HBRUSH backBrush();
    // The option button an arrow key moves to from `from`, or none.
    Control* nextOption(const Control& from, bool back);
    // The outer size at a DPI: what the program set in twips, else the
    // table's client size with the frame drawn at that DPI.
    SIZE frameSizeAt(int dpi) const;
    void fitClientToTable();
    void retireControls();
    void setWindowIcons();
    // Drops every brush of the old colours and draws the form anew.
    void followColors(bool tellChildren);
    // Marks the controls outside the client area, while they are left out.
    void markOffClient();
    // An access key (Alt+key, or the key alone where the focused control
    // takes no characters) that only controls left out answer to.
    bool accessKeyOnlyOffClient(const MSG& msg);

    FormSpec spec_;
    HWND hwnd_ = nullptr;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::unique_ptr<Control>> retired_;  // of a window destroyed
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<Shape> shapes_;
    // The form as its DPI state sees it.
    class DpiSide final : public DpiWindow {
    public:
        explicit DpiSide(Form& form) : form_(form) {}
        SIZE frameSizeAt(int dpi) const override { return form_.frameSizeAt(dpi); }
        void setFrame(SIZE size, const POINT* at) override;
        void layOutInside() override;
        void dpiChangeDone() override;
        bool minimisedOrMaximised() const override;
        bool hasContents() const override { return !form_.controls_.empty(); }
        HMONITOR currentMonitor() const override;
        int systemDpiOfWindow() const override;

    private:
        Form& form_;
    };
    DpiSide dpiSide_{*this};
    WindowDpi dpiState_{dpiSide_};
    // Set when the program or the user gave the frame a size of its own.
    std::optional<double> outerWidth_, outerHeight_;
    SIZE sizeBeforeDrag_{};
    struct CachedFont {
        std::string key;
        int dpi;
        util::UniqueFont font;
    };
    std::vector<CachedFont> fonts_;
    struct CachedImage {
        int resource;
        UINT type;
        int cx, cy;
        int dpi;  // the form's DPI when it was last asked for
        util::UniqueIcon icon;
        util::UniqueCursor cursor;
    };
    std::vector<CachedImage> images_;
    util::UniqueBrush backBrush_;
    HWND lastFocus_ = nullptr;
    bool selectingByArrow_ = false;
    bool leaveOutOffClient_ = false;
    HWND centreOn_ = nullptr;
};

}  // namespace ui
