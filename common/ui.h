// The shared window layer: forms laid out in twips from tables of controls,
// VB-style control events, timers and the message loop. Each part has a
// header of its own; this one brings them all.
#pragma once

#include "checks.h"
#include "control.h"
#include "form.h"
#include "handler_failures.h"
#include "message_loop.h"
#include "timer.h"
#include "units.h"
#include "window_classes.h"
