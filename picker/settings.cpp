#include "settings.h"

#include "module_path.h"
#include "registry.h"

#include <utility>

namespace picker {

bool SettingsStore::save(const std::string& section, const std::string& key, const std::string& text) const {
    const util::OpenedKey k = util::createKey(HKEY_CURRENT_USER, keyPath(section).c_str(), KEY_SET_VALUE);
    if (!k) return false;
    return util::registry().setValue(k.key.get(), key.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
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

SectionWatch::SectionWatch(std::string keyPath) : path_(std::move(keyPath)) {
    for (auto& e : events_) e.reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    arm();
}

namespace {
std::string parentPath(const std::string& path) {
    const auto slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
}  // namespace

bool SectionWatch::arm() {
    armed_ = false;
    for (auto& k : keys_) k.reset();
    if (!events_[0] || !events_[1]) return false;
    for (auto& e : events_) ResetEvent(e.get());
    // A key that is deleted tells its own watchers nothing on some systems:
    // its parent's watch sees it go, and come back.
    const std::string app = parentPath(path_), holder = parentPath(app);
    const auto watch = [&](int i, const std::string& path, bool subtree, DWORD filter) {
        util::OpenedKey opened = util::openKey(HKEY_CURRENT_USER, path.c_str(), KEY_NOTIFY);
        keys_[i] = std::move(opened.key);
        return opened.status == ERROR_SUCCESS &&
               RegNotifyChangeKeyValue(keys_[i].get(), subtree, filter, events_[i].get(), TRUE) == ERROR_SUCCESS;
    };
    if (holder.empty() || !watch(0, holder, false, REG_NOTIFY_CHANGE_NAME)) return false;
    // Until the application's key exists, the holder's watch sees it made.
    watch(1, app, true, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET);
    armed_ = true;
    return true;
}

bool SectionWatch::changed() {
    if (!armed_) {
        arm();
        return true;
    }
    const HANDLE events[] = {events_[0].get(), events_[1].get()};
    if (WaitForMultipleObjects(2, events, FALSE, 0) == WAIT_TIMEOUT) return false;
    // Watched afresh before the caller reads: a change made after this is
    // signalled again.
    arm();
    return true;
}

std::string applicationName() {
    std::string name = util::modulePath();
    if (auto slash = name.find_last_of("\\/"); slash != std::string::npos) name.erase(0, slash + 1);
    if (auto dot = name.rfind('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

std::wstring programFolder() {
    std::wstring path = util::modulePathW();
    const auto slash = path.find_last_of(L"\\/");
    path.resize(slash == std::wstring::npos ? 0 : slash);
    return path;
}

}  // namespace picker
