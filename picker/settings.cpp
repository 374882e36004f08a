#include "settings.h"

#include "registry.h"
#include "module_path.h"


namespace picker {

bool SettingsStore::save(const std::string& section, const std::string& key, const std::string& text) const {
    const util::OpenedKey k = util::createKey(HKEY_CURRENT_USER, keyPath(section).c_str(), KEY_SET_VALUE);
    if (!k) return false;
    return util::registry().setValue(k.key.get(), key.c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(text.c_str()),
                                     static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}


std::optional<std::string> SettingsStore::get(const std::string& section, const std::string& key,
                                              const std::string& defaultText) const {
    const util::OpenedKey k = util::openKey(HKEY_CURRENT_USER, keyPath(section).c_str(), KEY_QUERY_VALUE);
    if (k.status == ERROR_FILE_NOT_FOUND) return defaultText;
    if (!k) return std::nullopt;
    // Only texts are read; the value may change between the probe and the read.
    // Read ten times a second while sampling, and always short: a first read
    // into a small buffer answers at once; anything longer is measured first.
    const auto textOnly = [](DWORD type, DWORD size) -> std::optional<DWORD> {
        if (type == REG_SZ || type == REG_EXPAND_SZ) return size;
        return std::nullopt;
    };
    const util::ValueRead v = util::readValue(k.key.get(), key.c_str(), textOnly, 3, util::registry(), 64);
    if (v.status == ERROR_FILE_NOT_FOUND) return defaultText;
    if (v.status != ERROR_SUCCESS) return std::nullopt;
    if (!v.readTried) return defaultText;  // another type
    // A text ends at its first NUL, whether or not it was stored with one.
    return util::textUpToNul(v.bytes);
}

std::string applicationName() {
    std::string name = util::modulePath();
    if (auto slash = name.find_last_of("\\/"); slash != std::string::npos) name.erase(0, slash + 1);
    if (auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

std::string programFolder() {
    std::string path = util::modulePath();
    const auto slash = path.find_last_of("\\/");
    path.resize(slash == std::string::npos ? 0 : slash);
    return path;
}

}  // namespace picker
