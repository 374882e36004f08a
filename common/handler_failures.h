// What happens when a handler throws: the program stays alive, since nothing
// may unwind through the system's window code, but the failure is never
// silent. It goes to the debugger's output, and to a reporter that a test
// build installs to fail the test that caused it.
#pragma once

#include "win.h"

namespace ui {

using FailureReporter = void (*)(const char* what);

// Replaces the reporter (none by default); returns the previous one.
FailureReporter setFailureReporter(FailureReporter reporter) noexcept;

// Reports the exception being handled; call it from inside a catch block.
// `window` names the window whose handler failed (its caption or class).
void reportHandlerFailure(HWND window, UINT message) noexcept;

}  // namespace ui
