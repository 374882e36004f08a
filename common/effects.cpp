#include "effects.h"

#include "late_bound.h"

#include <mmsystem.h>

// The colour dialog, the shell and sounds are loaded at their first use:
// starting a program loads none of them, nor all the DLLs they bring.
#define UTIL_LATE(dll, fn) util::lateBound<decltype(&::fn)>(dll, #fn)

namespace effects {

Table real() {
    Table t;
    t.chooseColor = [](CHOOSECOLORA* cc) -> BOOL {
        static const auto call = UTIL_LATE("comdlg32.dll", ChooseColorA);
        return call ? call(cc) : FALSE;
    };
    t.shellExecute = [](HWND w, LPCSTR verb, LPCSTR file, LPCSTR params, LPCSTR dir, INT show) -> HINSTANCE {
        static const auto call = UTIL_LATE("shell32.dll", ShellExecuteA);
        return call ? call(w, verb, file, params, dir, show)
                    : reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_DLLNOTFOUND));
    };
    t.notifyIcon = [](DWORD message, NOTIFYICONDATAA* data) -> BOOL {
        static const auto call = UTIL_LATE("shell32.dll", Shell_NotifyIconA);
        return call ? call(message, data) : FALSE;
    };
    t.messageBox = &::MessageBoxA;
    t.trackPopupMenuEx = &::TrackPopupMenuEx;
    t.setForegroundWindow = &::SetForegroundWindow;
    t.allowMessage = [](HWND w, UINT message) -> BOOL {
        using FilterFn = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
        static const auto call = util::lateBound<FilterFn>("user32.dll", "ChangeWindowMessageFilterEx");
        constexpr DWORD kAllow = 1;  // MSGFLT_ALLOW
        return call ? call(w, message, kAllow, nullptr) : FALSE;
    };
    t.createProcess = &::CreateProcessA;
    t.exitProcess = &::ExitProcess;
    t.playSound = [](LPCSTR sound, UINT flags) -> BOOL {
        static const auto call = UTIL_LATE("winmm.dll", sndPlaySoundA);
        return call ? call(sound, flags) : FALSE;
    };
    t.shFileOperation = [](LPSHFILEOPSTRUCTA op) -> int {
        static const auto call = UTIL_LATE("shell32.dll", SHFileOperationA);
        return call ? call(op) : ERROR_MOD_NOT_FOUND;
    };
    t.shBrowseForFolder = [](LPBROWSEINFOA info) -> PIDLIST_ABSOLUTE {
        static const auto call = UTIL_LATE("shell32.dll", SHBrowseForFolderA);
        return call ? call(info) : nullptr;
    };
    t.getSaveFileName = [](OPENFILENAMEW* ofn) -> BOOL {
        static const auto call = UTIL_LATE("comdlg32.dll", GetSaveFileNameW);
        return call ? call(ofn) : FALSE;
    };
    return t;
}

Table& current() {
    static Table t = real();
    return t;
}

}  // namespace effects
