// What happens when code fails with an exception. A handler that throws
// leaves the program alive, since nothing may unwind through the system's
// window code, but the failure is never silent: it goes to the debugger's
// output, to the user in a message box, and to a reporter that a test build
// installs to fail the test that caused it. A failure at start, and an
// exception that nothing catches, are shown before the program ends.
#pragma once

#include "win.h"

namespace ui {

using FailureReporter = void (*)(const char* what);

// Replaces the reporter (none by default); returns the previous one.
FailureReporter setFailureReporter(FailureReporter reporter) noexcept;

// The program's name, which captions the message boxes below.
void setProgramTitle(const char* title) noexcept;

// Reports the exception being handled; call it from inside a catch block.
// `window` names the window whose handler failed (its caption or class). The
// user is told in a message box owned by that window's top-level window:
// one box at a time, never re-entered while it is open, and the same
// failure only once, however often it recurs (a timer's every tick).
void reportHandlerFailure(HWND window, UINT message) noexcept;

// The exception being handled stopped the program from starting: one
// message box says what could not be made.
void reportStartFailure() noexcept;

// The exception that nothing caught, in flight now: its message goes to the
// debugger's output and to the user before the program ends.
void reportUncaught() noexcept;

}  // namespace ui
