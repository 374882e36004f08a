#include "hotkey.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace picker::hotkey {

namespace {

std::string trimmedLower(const std::string& s) {
    std::string t;
    for (const char ch : s)
        if (ch != ' ' && ch != '\t') t += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return t;
}

// clang-format off
const struct {
    const char* name;
    UINT flag;
} kModifiers[] = {
    {"win", MOD_WIN}, {"ctrl", MOD_CONTROL}, {"alt", MOD_ALT}, {"shift", MOD_SHIFT},
};
// clang-format on

UINT keyOf(const std::string& name) {
    if (name.size() == 1 && std::isalpha(static_cast<unsigned char>(name[0])))
        return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));
    if (name.size() == 1 && std::isdigit(static_cast<unsigned char>(name[0]))) return static_cast<UINT>(name[0]);
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
        std::all_of(name.begin() + 1, name.end(),
                    [](char ch) { return std::isdigit(static_cast<unsigned char>(ch)); }) &&
        name[1] != '0') {
        const int n = std::stoi(name.substr(1));
        if (n >= 1 && n <= 24) return static_cast<UINT>(VK_F1 + n - 1);
    }
    return 0;
}

}  // namespace

Key parse(const std::string& text) {
    Key key;
    const std::string t = trimmedLower(text);
    if (t == "none") {
        key.kind = Key::Kind::Off;
        return key;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t plus = t.find('+', start);
        parts.push_back(t.substr(start, plus == std::string::npos ? std::string::npos : plus - start));
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    if (parts.size() < 2) return key;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto m = std::find_if(std::begin(kModifiers), std::end(kModifiers),
                                    [&](const auto& row) { return parts[i] == row.name; });
        if (m == std::end(kModifiers) || (key.modifiers & m->flag)) return Key{};
        key.modifiers |= m->flag;
    }
    key.vk = keyOf(parts.back());
    const bool character = key.vk != 0 && (key.vk < VK_F1 || key.vk > VK_F24);
    if (key.vk == 0 || (character && key.modifiers == MOD_SHIFT)) return Key{};
    key.kind = Key::Kind::Key;
    return key;
}

std::string text(const Key& key) {
    if (key.kind == Key::Kind::Off) return "none";
    if (key.kind != Key::Kind::Key) return "";
    std::string t;
    for (const auto& m : kModifiers)
        if (key.modifiers & m.flag) {
            std::string name = m.name;
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            t += name + "+";
        }
    if (key.vk >= VK_F1 && key.vk <= VK_F24) return t + "F" + std::to_string(key.vk - VK_F1 + 1);
    return t + static_cast<char>(key.vk);
}

std::string statusLine(State state, const std::string& keyText) {
    switch (state) {
    case State::Working:
        return "Pick from anywhere: " + keyText;
    case State::Taken:
        return "Pick from anywhere: " + keyText + " is taken by another program";
    case State::Off:
        return "Pick from anywhere: off";
    case State::Invalid:
        break;
    }
    return "Pick from anywhere: \"" + keyText + "\" is not a key";
}

}  // namespace picker::hotkey
