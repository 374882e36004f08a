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
    bool hooked = false;
    util::UniqueKernelHandle ready;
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
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue that stop() posts its quit to
    const HHOOK hook = SetWindowsHookExA(WH_MOUSE_LL, mouseMoved, ui::instance(), 0);
    s.hooked = hook != nullptr;
    SetEvent(s.ready.get());
    if (hook) {
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
        UnhookWindowsHookEx(hook);
    }
    g_shared = nullptr;
    return 0;
}

}  // namespace

bool PointerReports::start(HWND target, UINT message) {
    stop();
    auto shared = std::make_shared<Shared>();
    shared->target = target;
    shared->message = message;
    shared->ready.reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    if (!shared->ready) return false;
    auto* param = new std::shared_ptr<Shared>(shared);
    DWORD id = 0;
    util::UniqueKernelHandle thread(CreateThread(nullptr, 0, serve, param, 0, &id));
    if (!thread) {
        delete param;
        return false;
    }
    // Whether the hook took is known once the thread says so.
    if (WaitForSingleObject(shared->ready.get(), 5000) != WAIT_OBJECT_0 || !shared->hooked) {
        PostThreadMessageA(id, WM_QUIT, 0, 0);
        WaitForSingleObject(thread.get(), 5000);
        return false;
    }
    shared_ = std::move(shared);
    thread_ = std::move(thread);
    threadId_ = id;
    return true;
}

void PointerReports::stop() {
    if (!thread_) return;
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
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
