// The per-user settings store: text values under
// HKEY_CURRENT_USER\Software\<application>\<section>.
#pragma once

#include "handles.h"
#include "registry.h"

#include <optional>
#include <string>

namespace picker {

// Learns that values of one section may have changed, without reading them:
// the system signals an event when anything below the application's key is
// written or deleted, or that key itself is made or deleted.
class SectionWatch {
public:
    explicit SectionWatch(std::string keyPath);  // below HKEY_CURRENT_USER
    // True when the section may have changed since the last call, and
    // always where the system cannot watch it.
    bool changed();

private:
    bool arm();
    std::string path_;
    // The application's key with all below it, and the key that holds it.
    util::UniqueKey keys_[2];
    util::UniqueKernelHandle events_[2];
    bool armed_ = false;
};

class SettingsStore {
public:
    explicit SettingsStore(std::string application) : app_(std::move(application)) {}

    // False when the value could not be written.
    bool save(const std::string& section, const std::string& key, const std::string& text) const;
    // The stored text, the default when the key is absent, or nothing when the
    // store cannot be read.
    std::optional<std::string> get(const std::string& section, const std::string& key,
                                   const std::string& defaultText) const;

    const std::string& application() const { return app_; }
    SectionWatch watch(const std::string& section) const { return SectionWatch(keyPath(section)); }

private:
    std::string keyPath(const std::string& section) const { return "Software\\" + app_ + "\\" + section; }
    std::string app_;
};

// The executable's file name without its folder and extension.
std::string applicationName();
// The folder that holds the executable, without a trailing backslash, as the
// file system names it (whatever its script).
std::wstring programFolder();

}  // namespace picker
