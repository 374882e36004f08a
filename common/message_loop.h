// The message loop every program runs: key preview, tab order, default and
// cancel buttons of the form a message belongs to, then dispatch.
#pragma once

#include "win.h"

#include <functional>

namespace ui {

// Key preview, tab order, default and cancel buttons, then dispatch. A
// handler that throws here is reported as one in a window procedure is.
void dispatch(MSG& msg);
// Runs until WM_QUIT; returns its exit code.
int run();
// Handles what is queued now and returns; for tests and "DoEvents".
void doEvents();

// A whole program: `start` makes its windows, then the loop runs until
// WM_QUIT and its exit code is returned. A failure at start is shown in one
// message box, captioned `title`, saying what could not be made, and ends
// the process with exit code 1; an exception that nothing catches later is
// shown before the program ends.
int runProgram(const char* title, const std::function<void()>& start);

// The hook behind MenuLoopWatch.
LRESULT CALLBACK menuFilter(int code, WPARAM wp, LPARAM lp);

// Watches, for as long as it lives, the loop of a popup menu opened on this
// thread, which passes every message it takes through the thread's message
// filter. WM_QUIT, which that loop would take and drop, closes the menu
// instead and is posted again once the menu has closed, so that the program
// still ends, whatever loop the menu was opened from. It also tells whether
// the menu last saw a key or a mouse button: a menu closed from the keyboard
// may hand the keyboard back to where it came from.
class MenuLoopWatch {
public:
    MenuLoopWatch();
    MenuLoopWatch(const MenuLoopWatch&) = delete;
    MenuLoopWatch& operator=(const MenuLoopWatch&) = delete;
    ~MenuLoopWatch();

    bool lastWasKey() const { return lastWasKey_; }

private:
    friend LRESULT CALLBACK menuFilter(int code, WPARAM wp, LPARAM lp);
    HHOOK hook_ = nullptr;
    MenuLoopWatch* outer_ = nullptr;
    bool quitSeen_ = false;
    int exitCode_ = 0;
    bool lastWasKey_ = false;
};

}  // namespace ui
