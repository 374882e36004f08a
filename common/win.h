// How <windows.h> is seen: ANSI entry points, no min/max macros, the lean
// headers, Windows XP's declarations. Those definitions are made in one place,
// CMakeLists.txt, for every source and resource file alike; a file compiled
// without them stops here rather than seeing other declarations.
#pragma once

#if !defined(WIN32_LEAN_AND_MEAN) || !defined(NOMINMAX) || !defined(WINVER) || !defined(_WIN32_WINNT)
#error "compile with the project's definitions (CMakeLists.txt: add_compile_definitions)"
#endif
#if defined(UNICODE) || defined(_UNICODE)
#error "the programs call the ANSI entry points: UNICODE must not be defined"
#endif

#include <windows.h>

// These need the declarations of <windows.h> before them.
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
