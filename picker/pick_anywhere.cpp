#include "pick_anywhere.h"

#include <atomic>

namespace picker {

namespace {

// Not in the headers this tree is built with (Windows 7 on).
constexpr UINT kModNoRepeat = 0x4000;

// The one catcher at work: a low-level hook has no context of its own.
std::atomic<HWND> g_notify{nullptr};
std::atomic<UINT> g_message{0};
// Where the caught button went down, and whether it is still held.
POINT g_down{};
bool g_held = false;

struct CatcherStart {
    bool* hooked;
    HANDLE ready;
};

LRESULT CALLBACK mouseHook(int code, WPARAM wp, LPARAM lp) {
    const HWND notify = g_notify.load();
    if (code == HC_ACTION && notify) {
        const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(lp);
        if (wp == WM_LBUTTONDOWN) {
            g_down = info->pt;
            g_held = true;
            return 1;
        }
        // The release is taken too, so no window sees half a click; the
        // pick is told then, once the button is up again.
        if (wp == WM_LBUTTONUP && g_held) {
            g_held = false;
            PostMessageA(notify, g_message.load(), static_cast<WPARAM>(g_down.x), static_cast<LPARAM>(g_down.y));
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace

void SystemWideKey::apply(HWND owner, const std::string& storedText) {
    release();
    owner_ = owner;
    const hotkey::Key key = hotkey::parse(storedText);
    switch (key.kind) {
    case hotkey::Key::Kind::Off:
        state_ = hotkey::State::Off;
        text_ = "none";
        return;
    case hotkey::Key::Kind::Invalid:
        state_ = hotkey::State::Invalid;
        text_ = storedText;
        return;
    case hotkey::Key::Kind::Key:
        break;
    }
    text_ = hotkey::text(key);
    // Held down, the key would pick again and again: one press, one report.
    // Systems before Windows 7 know no such flag and refuse it.
    registered_ =
        RegisterHotKey(owner, kId, key.modifiers | kModNoRepeat, key.vk) ||
        (GetLastError() != ERROR_HOTKEY_ALREADY_REGISTERED && RegisterHotKey(owner, kId, key.modifiers, key.vk));
    state_ = registered_ ? hotkey::State::Working : hotkey::State::Taken;
}

void SystemWideKey::release() {
    if (registered_) UnregisterHotKey(owner_, kId);
    registered_ = false;
}

ClickCatcher::ClickCatcher(HWND notify, UINT message) {
    g_message = message;
    g_notify = notify;
    g_held = false;
    util::UniqueKernelHandle ready(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!ready) return;
    CatcherStart start{&hooked_, ready.get()};
    thread_.reset(CreateThread(nullptr, 0, run, &start, 0, &threadId_));
    // The hook is in place, or known to have failed, before the first click.
    if (thread_) WaitForSingleObject(ready.get(), INFINITE);
}

DWORD WINAPI ClickCatcher::run(void* param) {
    const auto* start = static_cast<const CatcherStart*>(param);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue that WM_QUIT comes to
    const HHOOK hook = SetWindowsHookExA(WH_MOUSE_LL, mouseHook, GetModuleHandleA(nullptr), 0);
    *start->hooked = hook != nullptr;
    SetEvent(start->ready);  // `start` is gone from here on
    if (!hook) return 1;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    UnhookWindowsHookEx(hook);
    return 0;
}

ClickCatcher::~ClickCatcher() {
    g_notify = nullptr;
    if (thread_) {
        PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
        WaitForSingleObject(thread_.get(), INFINITE);
    }
}

}  // namespace picker
