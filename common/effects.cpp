#include "effects.h"

namespace effects {

Table real() {
    Table t;
    t.chooseColor = [](CHOOSECOLORA* cc) { return ChooseColorA(cc); };
    t.shellExecute = [](HWND w, LPCSTR op, LPCSTR file, LPCSTR params, LPCSTR dir, INT show) {
        return ShellExecuteA(w, op, file, params, dir, show);
    };
    t.notifyIcon = [](DWORD msg, NOTIFYICONDATAA* data) { return Shell_NotifyIconA(msg, data); };
    t.messageBox = [](HWND w, LPCSTR text, LPCSTR caption, UINT type) {
        return MessageBoxA(w, text, caption, type);
    };
    t.trackPopupMenuEx = [](HMENU m, UINT flags, int x, int y, HWND owner, LPTPMPARAMS params) {
        return TrackPopupMenuEx(m, flags, x, y, owner, params);
    };
    t.setForegroundWindow = [](HWND w) { return SetForegroundWindow(w); };
    t.createProcess = [](LPCSTR app, LPSTR cmd, LPSECURITY_ATTRIBUTES pa, LPSECURITY_ATTRIBUTES ta, BOOL inherit,
                         DWORD flags, LPVOID env, LPCSTR dir, LPSTARTUPINFOA si, LPPROCESS_INFORMATION pi) {
        return CreateProcessA(app, cmd, pa, ta, inherit, flags, env, dir, si, pi);
    };
    t.exitProcess = [](UINT code) { ExitProcess(code); };
    return t;
}

Table& current() {
    static Table t = real();
    return t;
}

}  // namespace effects
