// What a screen reader sees of a control: the accessible object that answers
// WM_GETOBJECT for its client area, with the role the control behaves as, a
// name, a value and its state. The system's default object for the same
// window gives the rest (place on the screen, parent, navigation).
#pragma once

#include "scoped_override.h"
#include "win.h"

#include <functional>
#include <string>

namespace ui {

class Control;

namespace screen_reader {

// The system's calls behind what a screen reader gets, one table that tests
// replace (Wine's annotation service refuses every call).
struct Table {
    // LresultFromObject: hands an object to the client that asked for it.
    std::function<LRESULT(REFIID, WPARAM, IUnknown*)> resultFromObject;
    // Direct Annotation (IAccPropServices) of a window's client object: the
    // system's own object then answers with what is given here. S_OK where
    // the system took it.
    std::function<HRESULT(HWND, const std::wstring& name)> annotateName;
    std::function<HRESULT(HWND, long role)> annotateRole;
    std::function<HRESULT(HWND)> clearAnnotations;
};

// The table in force; starts out with the real calls. Not synchronised:
// tests replace members on the one thread that answers screen readers.
Table& current();
Table real();

// A test's replacements, for its scope.
using Override = util::ScopedOverride<Table, current>;

}  // namespace screen_reader

// The role a control is read as (ROLE_SYSTEM_*), from what it is and does.
long accessibleRole(const Control& c);
// Its state bits (STATE_SYSTEM_*) as they are now.
long accessibleState(const Control& c);
// What its default action is called, or empty when it has none.
std::string accessibleDefaultAction(const Control& c);
// A caption as read aloud: "&&" is one ampersand, a lone "&" marks the
// access key and is not read.
std::string withoutAccessKeyMarks(const std::string& caption);

// Answers WM_GETOBJECT for the control's window. A native control (text
// box, check box, option button, command button) keeps the system's object,
// which alone gives UI Automation its patterns (moving through a text box's
// text by word), annotated with the layer's name for it: 0. Where the system
// refuses the annotation, and for the layer's own controls, the layer's own
// object answers for the client area; 0 (the system's answer) for anything
// else, and where handing the object out fails.
LRESULT answerGetObject(Control& c, WPARAM wp, LPARAM lp);
// A native control's name may have changed: its annotation follows.
void refreshAnnotation(Control& c);
// A native control's window is going: the system forgets its annotation.
void clearAnnotation(Control& c);
// The control's window is going: its object, if a client still holds it,
// answers every later call as disconnected.
void releaseAccessible(IUnknown*& object);

// Raises a WinEvent (EVENT_OBJECT_*) for the client area of a window.
void raiseEvent(DWORD event, HWND wnd);

}  // namespace ui
