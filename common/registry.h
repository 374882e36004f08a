// The registry as the programs use it: the table of advapi32 calls a test can
// replace to record them (the access asked for, above all), the one owner of
// an opened key, and the one way a value is probed and read.
#pragma once

#include "scoped_override.h"
#include "win.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace util {

struct RegistryApi {
    decltype(&::RegOpenKeyExA) openKey = &::RegOpenKeyExA;
    decltype(&::RegCreateKeyExA) createKey = &::RegCreateKeyExA;
    decltype(&::RegCloseKey) closeKey = &::RegCloseKey;
    decltype(&::RegQueryValueExA) queryValue = &::RegQueryValueExA;
    decltype(&::RegSetValueExA) setValue = &::RegSetValueExA;
    decltype(&::RegDeleteKeyA) deleteKey = &::RegDeleteKeyA;
    decltype(&::RegDeleteValueA) deleteValue = &::RegDeleteValueA;
};

// The real advapi32 functions.
inline const RegistryApi& systemRegistry() noexcept {
    static const RegistryApi api;
    return api;
}

// The table in force, the real one until a test replaces members of it for
// its scope with a RegistryOverride, as it does with the effects table.
inline RegistryApi& registry() noexcept {
    static RegistryApi api;
    return api;
}

using RegistryOverride = ScopedOverride<RegistryApi, registry>;

// HKEY_CLASSES_ROOT, HKEY_CURRENT_USER and the other predefined roots belong
// to the whole process and are not ours to close. On 64-bit Windows their
// handle values are sign-extended 32-bit numbers.
inline bool isPredefinedKey(HKEY k) noexcept {
    const auto v = static_cast<LONG_PTR>(reinterpret_cast<ULONG_PTR>(k));
    return v >= static_cast<LONG>(0x80000000UL) && v <= static_cast<LONG>(0x800000FFUL);
}

// Owns a key that was opened or created: it is closed exactly once, through
// the table it came from, however the routine ends. A predefined root is
// never closed, nor the parent itself when the registry hands it back for an
// empty path (it belongs to the caller).
class UniqueKey {
public:
    UniqueKey() noexcept = default;
    explicit UniqueKey(HKEY key) noexcept : key_(key) {}
    explicit UniqueKey(const RegistryApi& api, HKEY parent = nullptr) noexcept : api_(&api), parent_(parent) {}
    UniqueKey(const UniqueKey&) = delete;
    UniqueKey& operator=(const UniqueKey&) = delete;
    UniqueKey(UniqueKey&& o) noexcept : api_(o.api_), parent_(o.parent_), key_(std::exchange(o.key_, nullptr)) {}
    UniqueKey& operator=(UniqueKey&& o) noexcept {
        if (this != &o) {
            reset();
            api_ = o.api_;
            parent_ = o.parent_;
            key_ = std::exchange(o.key_, nullptr);
        }
        return *this;
    }
    ~UniqueKey() { reset(); }

    HKEY get() const noexcept { return key_; }
    HKEY release() noexcept { return std::exchange(key_, nullptr); }
    void reset() noexcept {
        if (key_ && key_ != parent_ && !isPredefinedKey(key_)) api_->closeKey(key_);
        key_ = nullptr;
    }
    // For the out-parameter of an opening call; whatever was held is closed first.
    HKEY* put() noexcept {
        reset();
        return &key_;
    }
    explicit operator bool() const noexcept { return key_ != nullptr; }

private:
    const RegistryApi* api_ = &registry();
    HKEY parent_ = nullptr;
    HKEY key_ = nullptr;
};

// A key as an opening or creating call left it: its owner, or the call's
// error with an empty owner.
struct OpenedKey {
    LONG status = ERROR_INVALID_HANDLE;
    UniqueKey key;
    DWORD disposition = 0;  // of a created key: REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY
    explicit operator bool() const noexcept { return status == ERROR_SUCCESS && key; }
};

// The one way a key is opened, and the one way one is created (or opened if
// it exists), with exactly the access asked for. The owner never closes
// `root`, even when the registry hands it back for an empty path.
OpenedKey openKey(HKEY root, const char* path, REGSAM access, const RegistryApi& api = registry()) noexcept;
OpenedKey createKey(HKEY root, const char* path, REGSAM access, const RegistryApi& api = registry()) noexcept;

// One value as read: the status of the last call, the type the probe found
// and the bytes.
struct ValueRead {
    LONG status = ERROR_SUCCESS;
    DWORD type = REG_NONE;
    std::vector<BYTE> bytes;
    bool readTried = false;  // the probe succeeded and a read followed it
};

// How many bytes to offer for a value of this type and probed size, or
// nothing to leave a value of this type unread.
using ReadOffer = std::optional<DWORD> (*)(DWORD type, DWORD size);

// Probes the value's size, offers a buffer of what `offer` says, and believes
// only the count the read returns, never more than was offered. A value that
// grew between the probe and the read (ERROR_MORE_DATA) is probed again up to
// `retries` times. A failed probe, or a type `offer` leaves unread, comes
// back with no bytes and the probe's status and type. With `firstTry`, a
// first read offers that many bytes before any probe: a short value then
// costs one call instead of two.
ValueRead readValue(HKEY key, const char* name, ReadOffer offer, int retries, const RegistryApi& api = registry(),
                    DWORD firstTry = 0);

// A text value's characters, up to its first NUL if it has one.
std::string textUpToNul(std::span<const BYTE> bytes);

}  // namespace util
