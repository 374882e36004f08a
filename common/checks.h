// Calls a program cannot do without are checked here, so that a failure is
// never silent: it names what could not be made, the call and the system's
// own text for the error. Calls the program can do without (a font, an icon)
// fall back instead, and say so in the debugger's output.
#pragma once

#include "win.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace ui {

// What a failed, indispensable call throws; what() is a sentence for the
// user: The window "Ravlin" could not be created (CreateWindowExA: Invalid
// window handle.).
class CallFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The system's text for an error code on one line; the bare number where the
// system has no text for it.
std::string systemErrorText(DWORD error);

// Throws CallFailed for `call`, with the thread's last error as it is now.
// `thing` says what the call was to make ("the window"), `name` which one.
[[noreturn]] void callFailed(const char* call, std::string_view thing, std::string_view name = {});

// The result of a call whose null or zero result is a failure.
template <class T>
T check(T result, const char* call, std::string_view thing, std::string_view name = {}) {
    if (!result) callFailed(call, thing, name);
    return result;
}

// A call the program can do without failed, and `instead` says what is done
// about it ("the system's font is used instead"); the debugger's output says
// which call, what it was to make and why.
void fellBack(const char* call, std::string_view thing, std::string_view name, std::string_view instead) noexcept;

// Where fellBack's sentences go besides the debugger's output (nowhere by
// default): a test reads them here. Returns the previous one.
using FallbackListener = void (*)(const char* sentence);
FallbackListener setFallbackListener(FallbackListener listener) noexcept;

}  // namespace ui
