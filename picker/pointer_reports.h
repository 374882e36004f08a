// Where the pointer goes, told from a thread of its own: a low-level mouse
// hook is called on the thread that set it for every move of the whole
// session, and the system drops it without a word when that thread keeps it
// waiting too long. This thread does nothing else, so it never does.
#pragma once

#include "handles.h"
#include "win.h"

#include <memory>
#include <optional>

namespace picker {

class PointerReports {
public:
    PointerReports() = default;
    PointerReports(const PointerReports&) = delete;
    PointerReports& operator=(const PointerReports&) = delete;
    ~PointerReports() { stop(); }

    // From now on each move of the pointer posts `message` to `target`, one
    // at a time: none more is posted until take() has been called. False
    // when the thread could not be made (one whose hook the system refuses
    // ends by itself).
    bool start(HWND target, UINT message);
    // The hook and its thread end; back once the thread has.
    void stop();
    bool running() const { return static_cast<bool>(thread_); }
    // The thread's id while it runs, 0 otherwise.
    DWORD threadId() const { return threadId_; }
    // Where the latest move put the pointer, in physical screen pixels, as
    // the hook was told it (nothing before the first move, or when stopped);
    // the next move posts the message again.
    std::optional<POINT> take();

    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
    util::UniqueKernelHandle thread_;
    DWORD threadId_ = 0;
};

}  // namespace picker
