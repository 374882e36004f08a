#include "pointer_reports.h"

#include "window_classes.h"

#include <atomic>
#include <cstdint>

namespace picker {

struct PointerReports::Shared {
    HWND target = nullptr;
    UINT message = 0;
    // x in the high half, y in the low one: one store, never half a point.
    std::atomic<std::uint64_t> latest{0};
    std::atomic<bool> reported{false};
    std::atomic<bool> pending{false};
    util::UniqueKernelHandle quit;
};

namespace {

std::uint64_t pack(POINT p) {
    return (std::uint64_t{static_cast<std::uint32_t>(p.x)} << 32) | static_cast<std::uint32_t>(p.y);
}

POINT unpack(std::uint64_t v) {
    return POINT{static_cast<LONG>(static_cast<std::int32_t>(v >> 32)),
                 static_cast<LONG>(static_cast<std::int32_t>(v & 0xFFFFFFFFU))};
}

// The hook runs on the thread that set it, which serves only it.
thread_local PointerReports::Shared* g_shared = nullptr;

LRESULT CALLBACK mouseMoved(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && wp == WM_MOUSEMOVE && g_shared && lp) {
        PointerReports::Shared& s = *g_shared;
        s.latest.store(pack(reinterpret_cast<const MSLLHOOKSTRUCT*>(lp)->pt));
        s.reported.store(true);
        if (!s.pending.exchange(true) && !PostMessageA(s.target, s.message, 0, 0)) s.pending.store(false);
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

DWORD WINAPI serve(void* param) {
    const std::unique_ptr<std::shared_ptr<PointerReports::Shared>> owned(
        static_cast<std::shared_ptr<PointerReports::Shared>*>(param));
    PointerReports::Shared& s = **owned;
    g_shared = &s;
    const HHOOK hook = SetWindowsHookExA(WH_MOUSE_LL, mouseMoved, ui::instance(), 0);
    // The hook's calls come as messages sent to this thread; the loop ends
    // when stop() says so.
    const HANDLE quit = s.quit.get();
    while (hook && MsgWaitForMultipleObjects(1, &quit, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    }
    if (hook) UnhookWindowsHookEx(hook);
    g_shared = nullptr;
    return 0;
}

}  // namespace

bool PointerReports::start(HWND target, UINT message) {
    stop();
    auto shared = std::make_shared<Shared>();
    shared->target = target;
    shared->message = message;
    shared->quit.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!shared->quit) return false;
    // Not waited for: the loupe shows at once, and follows from the first
    // move the hook sees.
    auto* param = new std::shared_ptr<Shared>(shared);
    DWORD id = 0;
    util::UniqueKernelHandle thread(CreateThread(nullptr, 0, serve, param, 0, &id));
    if (!thread) {
        delete param;
        return false;
    }
    shared_ = std::move(shared);
    thread_ = std::move(thread);
    threadId_ = id;
    return true;
}

void PointerReports::stop() {
    if (!thread_) return;
    SetEvent(shared_->quit.get());
    // The thread only ever posts, so it ends at once; the bound is for a
    // system that keeps it in a call longer than that.
    WaitForSingleObject(thread_.get(), 5000);
    thread_.reset();
    threadId_ = 0;
    shared_.reset();
}

std::optional<POINT> PointerReports::take() {
    if (!shared_) return std::nullopt;
    shared_->pending.store(false);
    if (!shared_->reported.load()) return std::nullopt;
    return unpack(shared_->latest.load());
}

}  // namespace picker
