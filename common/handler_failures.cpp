#include "handler_failures.h"

#include <exception>
#include <string>

namespace ui {

namespace {
FailureReporter g_reporter = nullptr;
}  // namespace

FailureReporter setFailureReporter(FailureReporter reporter) noexcept {
    const FailureReporter previous = g_reporter;
    g_reporter = reporter;
    return previous;
}

void reportHandlerFailure(HWND window, UINT message) noexcept {
    const char* what = "an exception that is no std::exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    char name[128] = {};
    if (!GetWindowTextA(window, name, sizeof name) || !name[0]) GetClassNameA(window, name, sizeof name);
    // Put together by hand: a printf here would bring MinGW's whole printf
    // family into every program.
    try {
        std::string text = "The handler of message 0x";
        for (int shift = 12; shift >= 0; shift -= 4) text += "0123456789ABCDEF"[(message >> shift) & 0xF];
        text += " of window \"";
        text += name;
        text += "\" failed: ";
        text += what;
        text += '\n';
        OutputDebugStringA(text.c_str());
        if (g_reporter) g_reporter(text.c_str());
    } catch (...) {
        OutputDebugStringA("A handler failed, and memory ran out reporting it.\n");
        if (g_reporter) g_reporter("A handler failed, and memory ran out reporting it.");
    }
}

}  // namespace ui
