// The system-wide key as the options store it: text such as "Ctrl+Shift+F9"
// or "none". Plain functions, checked against a table.
#pragma once

#include "win.h"

#include <string>

namespace picker::hotkey {

// Windows 11 keeps no Win+Shift+P of its own.
constexpr const char* kDefaultText = "Win+Shift+P";

struct Key {
    enum class Kind { Key, Off, Invalid } kind = Kind::Invalid;
    UINT modifiers = 0;  // MOD_CONTROL, MOD_ALT, MOD_SHIFT, MOD_WIN
    UINT vk = 0;         // 'A' to 'Z', '0' to '9', VK_F1 to VK_F24
};

// Modifiers from Ctrl, Alt, Shift and Win (any case, each once) joined by
// "+", then a letter, a digit or F1 to F24; "none" turns the key off. At
// least one modifier, and more than Shift before a letter or a digit, which
// would take a character from every program.
Key parse(const std::string& text);
// The key written as parse reads it: modifiers in the order Win, Ctrl, Alt,
// Shift.
std::string text(const Key& key);

// What the colour menu says of the key.
enum class State { Working, Taken, Off, Invalid };
std::string statusLine(State state, const std::string& keyText);

}  // namespace picker::hotkey
