#include "settings.h"

#include "handles.h"

#include <algorithm>
#include <vector>

namespace picker {

bool SettingsStore::save(const std::string& section, const std::string& key, const std::string& text) const {
    util::UniqueKey k;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath(section).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        k.put(), nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(k.get(), key.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}

namespace {
// A stored value as text: a text ends at its first NUL, whether or not it
// was stored with one; any other type reads as absent.
std::optional<std::string> storedText(DWORD type, const char* data, size_t size, const std::string& defaultText) {
    if (type != REG_SZ && type != REG_EXPAND_SZ) return defaultText;
    std::string text(data, size);
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}
}  // namespace

std::optional<std::string> SettingsStore::get(const std::string& section, const std::string& key,
                                              const std::string& defaultText) const {
    util::UniqueKey k;
    LONG rc = RegOpenKeyExA(HKEY_CURRENT_USER, keyPath(section).c_str(), 0, KEY_QUERY_VALUE, k.put());
    if (rc == ERROR_FILE_NOT_FOUND) return defaultText;
    if (rc != ERROR_SUCCESS) return std::nullopt;
    // Read ten times a second while sampling, and always short: one read
    // into a small buffer answers at once. Anything longer is measured first.
    char small[64];
    DWORD type = 0, got = sizeof small;
    rc = RegQueryValueExA(k.get(), key.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(small), &got);
    if (rc == ERROR_SUCCESS) return storedText(type, small, std::min<size_t>(got, sizeof small), defaultText);
    if (rc == ERROR_FILE_NOT_FOUND) return defaultText;
    if (rc != ERROR_MORE_DATA) return std::nullopt;
    // The value may change between the probe and the read: try again then.
    for (int attempt = 0; attempt < 4; ++attempt) {
        DWORD size = 0;
        rc = RegQueryValueExA(k.get(), key.c_str(), nullptr, &type, nullptr, &size);
        if (rc == ERROR_FILE_NOT_FOUND) return defaultText;
        if (rc != ERROR_SUCCESS) return std::nullopt;
        if (type != REG_SZ && type != REG_EXPAND_SZ) return defaultText;
        std::vector<char> buf(size + 1, '\0');
        got = size;
        rc = RegQueryValueExA(k.get(), key.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got);
        if (rc == ERROR_MORE_DATA) continue;
        if (rc == ERROR_FILE_NOT_FOUND) return defaultText;
        if (rc != ERROR_SUCCESS) return std::nullopt;
        return storedText(type, buf.data(), std::min<size_t>(got, size), defaultText);
    }
    return std::nullopt;
}

namespace {
std::string modulePath() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD n = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}
}  // namespace

std::string applicationName() {
    std::string name = modulePath();
    if (auto slash = name.find_last_of("\\/"); slash != std::string::npos) name.erase(0, slash + 1);
    if (auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

std::string programFolder() {
    std::string path = modulePath();
    const auto slash = path.find_last_of("\\/");
    path.resize(slash == std::string::npos ? 0 : slash);
    return path;
}

}  // namespace picker
