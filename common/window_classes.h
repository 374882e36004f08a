// The window classes of the layer, registered once per process, and the
// windows every form shares.
#pragma once

#include "win.h"

namespace ui {

class Form;

inline constexpr const char* kFormClass = "UtilForm";
inline constexpr const char* kLabelClass = "UtilLabel";
inline constexpr const char* kPictureClass = "UtilPicture";
inline constexpr const char* kImageClass = "UtilImage";
inline constexpr const char* kOwnerClass = "UtilOwner";

// Registers the layer's classes the first time it is called.
void registerClasses();

// The window procedures behind the classes.
LRESULT CALLBACK formProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK ownControlProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);
LRESULT CALLBACK nativeControlProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp);

// The form behind a window of the form class, or none.
Form* formOf(HWND wnd);

HINSTANCE instance();
// A hidden owner keeps forms without a taskbar button off the taskbar while
// their caption stays an ordinary one.
HWND hiddenOwner();

}  // namespace ui
