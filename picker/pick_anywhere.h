// Picking from whatever program is in front: the system-wide key, and the
// catcher that takes the left click that picks before any window sees it.
#pragma once

#include "handles.h"
#include "hotkey.h"
#include "win.h"

#include <string>

namespace picker {

// The system-wide key of one window, registered from its stored text.
class SystemWideKey {
public:
    static constexpr int kId = 1;
    // Registers the key the text names (after releasing any earlier one);
    // a key another program holds leaves this one without it.
    void apply(HWND owner, const std::string& storedText);
    void release();
    hotkey::State state() const { return state_; }
    // The key as the menu and the help write it, or the stored text when it
    // names none.
    const std::string& keyText() const { return text_; }
    std::string statusLine() const { return hotkey::statusLine(state_, text_); }

private:
    HWND owner_ = nullptr;
    bool registered_ = false;
    hotkey::State state_ = hotkey::State::Off;
    std::string text_;
};

// While it lives, every left click anywhere on the screen is taken from the
// window under it: at the button's release, the window given is posted the
// message with the screen point (physical pixels) where the button went
// down, x in wParam and y in lParam. The hook runs on a thread of its own,
// so that a busy window never holds up the system's mouse.
class ClickCatcher {
public:
    ClickCatcher(HWND notify, UINT message);
    ClickCatcher(const ClickCatcher&) = delete;
    ClickCatcher& operator=(const ClickCatcher&) = delete;
    ~ClickCatcher();
    // Whether the hook is in place.
    bool catching() const { return hooked_; }

private:
    static DWORD WINAPI run(void* self);
    util::UniqueKernelHandle thread_;
    DWORD threadId_ = 0;
    bool hooked_ = false;
};

}  // namespace picker
