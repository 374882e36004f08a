#include "handler_failures.h"

#include <cstdio>
#include <exception>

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
    char text[512];
    std::snprintf(text, sizeof text, "The handler of message 0x%04X of window \"%s\" failed: %s\n", message, name,
                  what);
    OutputDebugStringA(text);
    if (g_reporter) g_reporter(text);
}

}  // namespace ui
