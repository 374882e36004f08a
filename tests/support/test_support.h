// What the Windows tests of all four programs share: scratch registry keys,
// message pumping, and input addressed to one window of the test's own.
#pragma once

#include "handles.h"
#include "registry.h"
#include "ui.h"
#include "win.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <source_location>
#include <span>
#include <string>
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

// Deletes HKCU\<path> with everything below it.
void deleteTree(const std::string& path);

// Button press and release at a point of a window (client pixels), posted to
// that window alone; the centre when x < 0.
void click(HWND wnd, int x = -1, int y = -1);
// A key press and release posted to one window (the focused one by default),
// so nothing reaches another program.
void pressKey(int vk, HWND target = nullptr);

// Pumps until the predicate holds or the time is up; returns the predicate.
// Never sleeps blindly: it waits for the next message, 10 ms at the most.
bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs);
// Pumps messages for about this long.
inline void pumpFor(DWORD ms) { pumpUntil(nullptr, ms); }

// Pumps the queue until it is empty and a little longer for follow-ups.
inline void settle(DWORD ms = 50) { pumpFor(ms); }

std::string windowText(HWND wnd);

// Moves the pointer and waits until the system agrees, so that no late
// pointer event from an earlier move puts it back.
void moveCursor(int x, int y);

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

// ------------------------------------------------------------------ DPI ----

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

}  // namespace testing_support
