#include "message_loop.h"

#include "effects.h"
#include "form.h"
#include "handler_failures.h"
#include "window_classes.h"

#include <cstdlib>
#include <exception>

namespace ui {

void dispatch(MSG& msg) {
    try {
        HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (Form* f = formOf(root); f && f->preTranslate(msg)) return;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    } catch (...) {
        // Key preview and dialog keys run handlers outside any window
        // procedure; they fail as any other handler does.
        reportHandlerFailure(msg.hwnd, msg.message);
    }
}

int run() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) dispatch(msg);
    return static_cast<int>(msg.wParam);
}

void doEvents() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message != WM_QUIT) dispatch(msg);
}

namespace {
[[noreturn]] void endOnUncaught() noexcept {
    reportUncaught();
    std::abort();
}
}  // namespace

int runProgram(const char* title, const std::function<void()>& start) {
    setProgramTitle(title);
    std::set_terminate(endOnUncaught);
    try {
        start();
    } catch (...) {
        reportStartFailure();
        effects::current().exitProcess(1);
        return 1;  // where a test's recorder took the end's place
    }
    return run();
}

// ------------------------------------------------------ menu's own loop ----

namespace {
MenuLoopWatch* g_watch = nullptr;
}  // namespace

LRESULT CALLBACK menuFilter(int code, WPARAM wp, LPARAM lp) {
    // The menu's loop shows every message here before it takes it.
    if (code == MSGF_MENU && g_watch && lp) {
        const auto* msg = reinterpret_cast<const MSG*>(lp);
        const UINT m = msg->message;
        if (m == WM_QUIT && !g_watch->quitSeen_) {
            g_watch->quitSeen_ = true;
            g_watch->exitCode_ = static_cast<int>(msg->wParam);
            EndMenu();
        }
        if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) g_watch->lastWasKey_ = true;
        if ((m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK) || (m >= WM_NCLBUTTONDOWN && m <= WM_NCMBUTTONDBLCLK))
            g_watch->lastWasKey_ = false;
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

MenuLoopWatch::MenuLoopWatch() : outer_(g_watch) {
    hook_ = SetWindowsHookExA(WH_MSGFILTER, menuFilter, nullptr, GetCurrentThreadId());
    g_watch = this;
}

MenuLoopWatch::~MenuLoopWatch() {
    if (hook_) UnhookWindowsHookEx(hook_);
    g_watch = outer_;
    if (quitSeen_) PostQuitMessage(exitCode_);
}

}  // namespace ui
