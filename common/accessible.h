// What a screen reader sees of a control: the accessible object that answers
// WM_GETOBJECT for its client area, with the role the control behaves as, a
// name, a value and its state. The system's default object for the same
// window gives the rest (place on the screen, parent, navigation).
#pragma once

#include "win.h"

#include <string>

namespace ui {

class Control;

// The role a control is read as (ROLE_SYSTEM_*), from what it is and does.
long accessibleRole(const Control& c);
// Its state bits (STATE_SYSTEM_*) as they are now.
long accessibleState(const Control& c);
// What its default action is called, or empty when it has none.
std::string accessibleDefaultAction(const Control& c);
// A caption as read aloud: "&&" is one ampersand, a lone "&" marks the
// access key and is not read.
std::string withoutAccessKeyMarks(const std::string& caption);

// Answers WM_GETOBJECT for the control's window: its own object for the
// client area, 0 (the system's answer) for anything else.
LRESULT answerGetObject(Control& c, WPARAM wp, LPARAM lp);
// The control's window is going: its object, if a client still holds it,
// answers every later call as disconnected.
void releaseAccessible(IUnknown*& object);

// Raises a WinEvent (EVENT_OBJECT_*) for the client area of a window.
void raiseEvent(DWORD event, HWND wnd);

}  // namespace ui
