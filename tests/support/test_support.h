// What the Windows tests of all four programs share: scratch registry keys,
// message pumping, and input addressed to one window of the test's own.
#pragma once

#include "appearance.h"
#include "handles.h"
#include "registry.h"
#include "ui.h"
#include "win.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A shared helper's failures name the line that called it, not only its own.
#define UTIL_TRACE_CALLER(where) \
    SCOPED_TRACE(::testing::Message() << "called from " << (where).file_name() << ":" << (where).line())

namespace testing_support {

// A key below HKEY_CURRENT_USER\Software that the test owns; the whole tree
// is deleted again when the object goes.
class ScratchKey {
public:
    explicit ScratchKey(const std::string& name);
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;
    ~ScratchKey();

    const std::string& path() const { return path_; }  // below HKCU
    HKEY key() const { return key_.get(); }
    void setString(const std::string& value, const std::string& data, const std::string& subkey = "",
                   std::source_location where = std::source_location::current());
    // The value's text, or "<absent>".
    std::string getString(const std::string& value, const std::string& subkey = "") const;
    bool hasValue(const std::string& value, const std::string& subkey = "") const;

private:
    std::string path_;
    util::UniqueKey key_;
};

// Deletes <parent>\<path> with everything below it; the status of the last
// deletion (ERROR_FILE_NOT_FOUND when there was nothing to delete).
LONG deleteTree(HKEY parent, const std::string& path);
inline LONG deleteTree(const std::string& path) { return deleteTree(HKEY_CURRENT_USER, path); }

// Leaves HKCU\<path> (created if need be) readable but not writable by
// anyone, as an administrator or a policy may leave a user's key; full rights
// come back when the object goes, so that the key can be deleted.
class ReadOnlyKey {
public:
    explicit ReadOnlyKey(std::string path, std::source_location where = std::source_location::current());
    ReadOnlyKey(const ReadOnlyKey&) = delete;
    ReadOnlyKey& operator=(const ReadOnlyKey&) = delete;
    ~ReadOnlyKey();
    // Whether the registry now refuses to open the key for writing.
    bool enforced() const;

private:
    std::string path_;
};

// A value as the registry holds it: its type and exactly its bytes.
struct RawValue {
    DWORD type = REG_NONE;
    std::string bytes;
    friend bool operator==(const RawValue&, const RawValue&) = default;
};
void PrintTo(const RawValue& value, std::ostream* os);

// Stores exactly these bytes: the registry adds a terminator to a text when
// the byte after the given size is NUL, so a non-NUL byte follows them.
LONG storeExact(HKEY key, const char* name, DWORD type, std::string_view bytes);
// The value's type and bytes, believing only the count the read returned;
// nothing when it cannot be read.
std::optional<RawValue> fetchExact(HKEY key, const char* name);

// A folder of the test's own under %TEMP%, made empty when created and
// removed with everything in it when the object goes, whether or not the
// test passed (read-only or hidden files included).
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix);
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();
    // Without a trailing backslash.
    std::string path() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Button press and release at a point of a window (client pixels), posted to
// that window alone; the centre when x < 0.
void click(HWND wnd, int x = -1, int y = -1);
// A key press and release posted to one window (the focused one by default),
// so nothing reaches another program.
void pressKey(int vk, HWND target = nullptr);
// The same with Alt held (Alt+F4, a mnemonic): the system-key messages.
void pressAltKey(int vk, HWND target = nullptr);

// Pumps until the predicate holds or the time is up; returns the predicate.
// Never sleeps blindly: it waits for the next message, 10 ms at the most.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Pumps messages for about this long.
inline void pumpFor(DWORD ms) { pumpUntil(nullptr, ms); }

// Pumps until the queue is empty: what the last action posted, sent or made
// to paint is handled, and what those handlers posted in turn. Timer ticks
// come from the clock, not from the action, and do not keep it going.
void settle();

std::string windowText(HWND wnd);

// Moves the pointer and waits until the system agrees and what the move set
// off has been handled, moving it again if a late pointer event from an
// earlier move put it back; fails the test when it will not stay there.
void moveCursor(int x, int y, std::source_location where = std::source_location::current());

// ------------------------------------------------------- accessibility ----

// A window's client area as a screen reader reads it, through
// AccessibleObjectFromWindow (which asks the window first).
struct AccessibleRead {
    bool found = false;
    long role = 0;
    std::string name;
    long state = 0;
    bool hasValue = false;
    std::string value;
    std::string description;
    std::string defaultAction;
};
AccessibleRead readAccessible(HWND wnd);
// Runs the object's default action, as a screen reader's command does.
HRESULT doDefaultAction(HWND wnd);
// A role's name, for readable failures.
std::string roleName(long role);

// Records the WinEvents raised for one window's client area while it lives.
class WinEventRecorder {
public:
    explicit WinEventRecorder(HWND wnd);
    WinEventRecorder(const WinEventRecorder&) = delete;
    WinEventRecorder& operator=(const WinEventRecorder&) = delete;
    ~WinEventRecorder();
    // How many of this event arrived so far (messages are pumped first).
    int count(DWORD event);
    void clear() { events_.clear(); }

private:
    static void CALLBACK hook(HWINEVENTHOOK, DWORD event, HWND wnd, LONG object, LONG child, DWORD, DWORD);
    HWND wnd_;
    HWINEVENTHOOK hook_ = nullptr;
    std::vector<DWORD> events_;
};

// ------------------------------------------------------- high contrast ----

// A black high-contrast scheme in colours no normal drawing uses, for the
// appearance seam's system colours: the face, text, hot-track (links),
// window and window-text colours, and `otherwise` for every other index.
namespace high_contrast {
inline constexpr COLORREF kFace = RGB(16, 16, 16), kText = RGB(255, 255, 255), kHot = RGB(255, 255, 0),
                          kWindow = RGB(0, 0, 1), kWindowText = RGB(254, 254, 254);
constexpr COLORREF color(int index, COLORREF otherwise) {
    switch (index) {
    case COLOR_BTNFACE:
        return kFace;
    case COLOR_BTNTEXT:
        return kText;
    case COLOR_HOTLIGHT:
        return kHot;
    case COLOR_WINDOW:
        return kWindow;
    case COLOR_WINDOWTEXT:
        return kWindowText;
    default:
        return otherwise;
    }
}
// High contrast switched on in this scheme, every other colour the
// system's, for the object's life.
class On {
public:
    On() {
        appearance::current().highContrast = [] { return true; };
        appearance::current().sysColor = [](int index) { return color(index, GetSysColor(index)); };
    }

private:
    appearance::Override saved_;
};
}  // namespace high_contrast

// What a form answers the WM_CTLCOLOR* message a native control sends it,
// asked on a memory DC whose colours start as sentinels no scheme uses: the
// text and background colours then set on the DC, and the colour of the
// brush returned (CLR_INVALID for none).
struct ControlColours {
    COLORREF text, back, brush;
    friend bool operator==(const ControlColours&, const ControlColours&) = default;
};
void PrintTo(const ControlColours& c, std::ostream* os);
ControlColours controlColours(HWND form, UINT msg, HWND control);

// ------------------------------------------------------------------ DPI ----

// The pixels a length in twips makes at a DPI, as the window layer must
// round them (halves away from zero), worked out in whole numbers apart from
// the layer's own arithmetic: at 120 dpi 30 twips are 2.5 pixels, so 3.
constexpr int pixelsAt(int twips, int dpi) {
    const long long twice = 2LL * twips * dpi;  // twice the pixels, times 1440
    return static_cast<int>(twice >= 0 ? (twice + 1440) / 2880 : -((-twice + 1440) / 2880));
}
static_assert(pixelsAt(30, 120) == 3 && pixelsAt(345, 144) == 35 && pixelsAt(-30, 120) == -3);
static_assert(pixelsAt(1425, 96) == 95 && pixelsAt(7, 96) == 0 && pixelsAt(8, 96) == 1);

// One control's place in its form's table (twips) and its font's size.
struct TwipsRow {
    int id;
    int left, top, width, height;
    double points = 8.25;
};

// Sends the form the WM_DPICHANGED the system sends when the form arrives on
// a monitor of this DPI: the suggested rectangle keeps the frame's top left
// corner and scales its size, as the system does for a program that does not
// answer WM_GETDPISCALEDSIZE.
void sendDpiChanged(const ui::Form& form, int dpi);

// Every row's control sits at its twips rectangle at this DPI and its font
// is as high as its points make at this DPI; the client area has the
// table's size, unless the form was given a size of its own.
enum class ClientSize { FromTable, OwnSize };
void expectLaidOutAt(const ui::Form& form, std::span<const TwipsRow> rows, int dpi,
                     ClientSize client = ClientSize::FromTable,
                     std::source_location where = std::source_location::current());

// The frame and every child window's rectangle (left, top, right, bottom),
// in screen pixels.
std::vector<std::array<LONG, 4>> layoutOf(HWND form);

// The harness's DPI (the prefix's LogPixels) and one far from it.
int harnessDpi();
constexpr int kHighDpi = 144;

// A bare form whose key handler and close refusal a test sets as it goes.
class HookedForm : public ui::Form {
public:
    using ui::Form::Form;
    std::function<int(int key)> keyUpHook;
    std::function<bool()> cancelUnloadHook;

protected:
    int keyUp(int key) override { return keyUpHook ? keyUpHook(key) : key; }
    bool cancelUnload() override { return cancelUnloadHook && cancelUnloadHook(); }
};

// pixelsAt at the harness's DPI, which the programs see as the screen's.
inline int screenPixels(int twips) { return pixelsAt(twips, harnessDpi()); }

}  // namespace testing_support
