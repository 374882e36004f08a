// The one place that decides how <windows.h> is seen: ANSI entry points, no
// min/max macros.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#undef UNICODE
#undef _UNICODE

#include <windows.h>
#include <shlobj.h>
#include <shellapi.h>
#include <commdlg.h>
