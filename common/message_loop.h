// The message loop every program runs: key preview, tab order, default and
// cancel buttons of the form a message belongs to, then dispatch.
#pragma once

#include "win.h"

namespace ui {

// Key preview, tab order, default and cancel buttons, then dispatch.
void dispatch(MSG& msg);
// Runs until WM_QUIT; returns its exit code.
int run();
// Handles what is queued now and returns; for tests and "DoEvents".
void doEvents();

}  // namespace ui
