#include "handler_failures.h"

#include "effects.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace ui {

namespace {
FailureReporter g_reporter = nullptr;
const char* g_title = nullptr;
bool g_boxOpen = false;
std::vector<std::string> g_told;

// The message of the exception being handled (or of the one in flight).
const char* currentWhat() noexcept {
    const std::exception_ptr current = std::current_exception();
    if (!current) return "The program met an error it cannot handle.";
    try {
        std::rethrow_exception(current);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {}
    return "an exception that is no std::exception";
}

void tellUser(HWND owner, const std::string& text, UINT icon) {
    g_boxOpen = true;
    try {
        effects::current().messageBox(owner, text.c_str(), g_title, MB_OK | icon);
    } catch (...) {}
    g_boxOpen = false;
}
}  // namespace

FailureReporter setFailureReporter(FailureReporter reporter) noexcept {
    const FailureReporter previous = g_reporter;
    g_reporter = reporter;
    return previous;
}

void setProgramTitle(const char* title) noexcept { g_title = title; }

void reportHandlerFailure(HWND window, UINT message) noexcept {
    const char* what = currentWhat();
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
        // The box's own loop goes on dispatching (a timer may fail again):
        // while it is open, failures reach the debugger only.
        std::string told = what;
        if (g_boxOpen || std::find(g_told.begin(), g_told.end(), told) != g_told.end()) return;
        g_told.push_back(told);
        tellUser(window ? GetAncestor(window, GA_ROOT) : nullptr,
                 told + "\n\nWhat was under way was not finished; the program carries on.", MB_ICONWARNING);
    } catch (...) {
        OutputDebugStringA("A handler failed, and memory ran out reporting it.\n");
        if (g_reporter) g_reporter("A handler failed, and memory ran out reporting it.");
    }
}

void reportStartFailure() noexcept {
    const char* what = currentWhat();
    try {
        std::string text = what;
        text += "\n\nThe program cannot start.";
        OutputDebugStringA((text + '\n').c_str());
        tellUser(nullptr, text, MB_ICONERROR);
    } catch (...) {
        OutputDebugStringA("The program cannot start, and memory ran out saying why.\n");
    }
}

void reportUncaught() noexcept {
    const char* what = currentWhat();
    try {
        std::string text = what;
        text += "\n\nThe program must end.";
        OutputDebugStringA((text + '\n').c_str());
        if (!g_boxOpen) tellUser(nullptr, text, MB_ICONERROR | MB_TASKMODAL);
    } catch (...) {
        OutputDebugStringA("The program must end, and memory ran out saying why.\n");
    }
}

}  // namespace ui
