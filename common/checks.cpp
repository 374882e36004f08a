#include "checks.h"

namespace ui {

namespace {

FallbackListener g_listener = nullptr;

std::string decimal(DWORD n) {
    std::string s;
    do {
        s.insert(s.begin(), static_cast<char>('0' + n % 10));
        n /= 10;
    } while (n);
    return s;
}

// "The window "Ravlin"" or "The window"; the call and its error in brackets.
std::string sentence(const char* call, std::string_view thing, std::string_view name, DWORD error,
                     std::string_view outcome) {
    std::string s(thing);
    // The things named are the program's own words, in ASCII.
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    if (!name.empty()) {
        s += " \"";
        s += name;
        s += '"';
    }
    s += ' ';
    s += outcome;
    s += " (";
    s += call;
    s += ": ";
    s += systemErrorText(error);
    s += ')';
    return s;
}

}  // namespace

std::string systemErrorText(DWORD error) {
    char* text = nullptr;
    const DWORD n =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string s = n && text ? std::string(text, n) : std::string();
    if (text) LocalFree(text);
    // One line: the system ends its texts with a line break.
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    while (!s.empty() && s.back() == ' ') s.pop_back();
    const std::string number = "error " + decimal(error);
    return s.empty() ? number : s + " [" + number + "]";
}

void callFailed(const char* call, std::string_view thing, std::string_view name) {
    const DWORD error = GetLastError();
    throw CallFailed(sentence(call, thing, name, error, "could not be created"));
}

void fellBack(const char* call, std::string_view thing, std::string_view name, std::string_view instead) noexcept {
    const DWORD error = GetLastError();
    try {
        std::string s = sentence(call, thing, name, error, "could not be created");
        s += "; ";
        s += instead;
        s += '.';
        OutputDebugStringA((s + '\n').c_str());
        if (g_listener) g_listener(s.c_str());
    } catch (...) {
        OutputDebugStringA("A call failed, and memory ran out saying which.\n");
    }
}

FallbackListener setFallbackListener(FallbackListener listener) noexcept {
    const FallbackListener previous = g_listener;
    g_listener = listener;
    return previous;
}

}  // namespace ui
