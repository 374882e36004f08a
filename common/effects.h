// Effects that leave the process go through this one table, so that a test
// can put recorders in their place and nothing reaches the desktop, the shell
// or the process's own end.
#pragma once

#include "scoped_override.h"
#include "win.h"

#include <functional>
#include <string>

namespace effects {

struct Table {
    std::function<BOOL(CHOOSECOLORA*)> chooseColor;
    std::function<HINSTANCE(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT)> shellExecute;
    std::function<BOOL(DWORD, NOTIFYICONDATAA*)> notifyIcon;
    std::function<int(HWND, LPCSTR, LPCSTR, UINT)> messageBox;
    std::function<BOOL(HMENU, UINT, int, int, HWND, LPTPMPARAMS)> trackPopupMenuEx;
    // Takes the keyboard from whichever program has it.
    std::function<BOOL(HWND)> setForegroundWindow;
    // Lets the message through to the window from programs of a lower
    // integrity level (ChangeWindowMessageFilterEx, MSGFLT_ALLOW), which the
    // system otherwise filters out of an elevated program's queue; FALSE
    // where the system has no such filter (before Windows 7).
    std::function<BOOL(HWND, UINT)> allowMessage;
    std::function<BOOL(LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                       LPSTARTUPINFOA, LPPROCESS_INFORMATION)>
        createProcess;
    std::function<void(UINT)> exitProcess;
    std::function<BOOL(LPCSTR, UINT)> playSound;
    std::function<int(LPSHFILEOPSTRUCTA)> shFileOperation;
    // Returns an item-ID list from the shell allocator (CoTaskMemAlloc), or
    // null for "cancelled"; the caller frees it.
    std::function<PIDLIST_ABSOLUTE(LPBROWSEINFOA)> shBrowseForFolder;
    // The system's save dialog, in Unicode: the folder chosen may be named
    // in any script.
    std::function<BOOL(OPENFILENAMEW*)> getSaveFileName;
};

// The table in force; starts out with the real calls. Not synchronised:
// tests replace members on the one thread that makes the calls.
Table& current();
Table real();

// A test's replacements, for its scope.
using Override = util::ScopedOverride<Table, current>;

}  // namespace effects
