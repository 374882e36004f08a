// The per-user settings store: text values under
// HKEY_CURRENT_USER\Software\<application>\<section>.
#pragma once

#include <optional>
#include <string>

namespace picker {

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
