// A form: a top-level window created from a table of controls, with tab
// order, default and cancel buttons, key preview, timers, lines and shapes.
#pragma once

#include "control.h"
#include "handles.h"
#include "timer.h"
#include "win.h"

#include <functional>
#include <memory>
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
    // The option button an arrow key moves to from `from`, or none.
    Control* nextOption(const Control& from, bool back);

    FormSpec spec_;
    HWND hwnd_ = nullptr;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<Shape> shapes_;
    std::vector<std::pair<std::string, util::UniqueFont>> fonts_;
    util::UniqueBrush backBrush_;
    HWND lastFocus_ = nullptr;
};


}  // namespace ui
