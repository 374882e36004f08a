#include "settings.h"

#include "handles.h"
#include "registry.h"
#include "module_path.h"


namespace picker {

bool SettingsStore::save(const std::string& section, const std::string& key, const std::string& text) const {
    util::UniqueKey k;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath(section).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                        k.put(), nullptr) != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(k.get(), key.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>(text.size() + 1)) == ERROR_SUCCESS;
}


std::optional<std::string> SettingsStore::get(const std::string& section, const std::string& key,
                                              const std::string& defaultText) const {
    util::UniqueKey k;
    LONG rc = util::registry().openKey(HKEY_CURRENT_USER, keyPath(section).c_str(), 0, KEY_QUERY_VALUE, k.put());
    if (rc == ERROR_FILE_NOT_FOUND) return defaultText;
    if (rc != ERROR_SUCCESS) return std::nullopt;
    // Only texts are read; the value may change between the probe and the read.
    // Read ten times a second while sampling, and always short: a first read
    // into a small buffer answers at once; anything longer is measured first.
    const auto textOnly = [](DWORD type, DWORD size) -> std::optional<DWORD> {
        if (type == REG_SZ || type == REG_EXPAND_SZ) return size;
        return std::nullopt;
    };
    const util::ValueRead v = util::readValue(k.get(), key.c_str(), textOnly, 3, util::registry(), 64);
    if (v.status == ERROR_FILE_NOT_FOUND) return defaultText;
    if (v.status != ERROR_SUCCESS) return std::nullopt;
    if (!v.readTried) return defaultText;  // another type
    // A text ends at its first NUL, whether or not it was stored with one.
    return util::textUpToNul(v.bytes);
}

SectionWatch::SectionWatch(std::string keyPath)
    : path_(std::move(keyPath)), event_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    arm();
}

bool SectionWatch::arm() {
    armed_ = false;
    if (!event_) return false;
    // The section itself; while it does not exist, the nearest parent that
    // does, with everything below it, so that its creation is seen too.
    std::string path = path_;
    bool subtree = false;
    for (;;) {
        if (util::registry().openKey(HKEY_CURRENT_USER, path.c_str(), 0, KEY_NOTIFY, key_.put()) == ERROR_SUCCESS)
            break;
        const auto slash = path.rfind('\\');
        if (slash == std::string::npos) return false;
        path.resize(slash);
        subtree = true;
    }
    armed_ = RegNotifyChangeKeyValue(key_.get(), subtree, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                     event_.get(), TRUE) == ERROR_SUCCESS;
    return armed_;
}

bool SectionWatch::changed() {
    if (!armed_) {
        arm();
        return true;
    }
    if (WaitForSingleObject(event_.get(), 0) != WAIT_OBJECT_0) return false;
    // Watched afresh before the caller reads: a change made after this is
    // signalled again. The key may have been deleted and made anew.
    arm();
    return true;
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
