// Registry access for ostrel: reads, writes, creates and deletes keys and
// values through the ANSI advapi32 entry points.
#pragma once

#include "registry.h"
#include "win.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace ostrel {

// What a registry value holds once read, or what is to be written: nothing,
// a text (raw bytes; embedded NULs are kept), or a signed 32-bit number.
class RegistryValue {
public:
    enum class Kind { Empty, Text, Number };

    RegistryValue() noexcept = default;

    // Moving a text in and storing a number cannot throw, whatever the
    // analysis of std::variant's emplace concludes.
    static RegistryValue makeText(std::string text) noexcept  // NOLINT(bugprone-exception-escape)
    {
        RegistryValue v;
        v.data_.emplace<std::string>(std::move(text));
        return v;
    }
    static RegistryValue makeNumber(std::int32_t number) noexcept  // NOLINT(bugprone-exception-escape)
    {
        RegistryValue v;
        v.data_.emplace<std::int32_t>(number);
        return v;
    }

    Kind kind() const noexcept { return static_cast<Kind>(data_.index()); }
    bool isEmpty() const noexcept { return kind() == Kind::Empty; }
    bool isText() const noexcept { return kind() == Kind::Text; }
    bool isNumber() const noexcept { return kind() == Kind::Number; }

    // The view refers into this value and is valid until it is assigned to.
    std::optional<std::string_view> text() const noexcept {
        if (const auto* s = std::get_if<std::string>(&data_)) return std::string_view(*s);
        return std::nullopt;
    }
    std::optional<std::int32_t> number() const noexcept {
        if (const auto* n = std::get_if<std::int32_t>(&data_)) return *n;
        return std::nullopt;
    }

    // Calls f with std::monostate, const std::string& or std::int32_t.
    template <class F>
    decltype(auto) visit(F&& f) const {
        return std::visit(std::forward<F>(f), data_);
    }

    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;

private:
    // Alternative order must match Kind.
    std::variant<std::monostate, std::string, std::int32_t> data_;
};

// The advapi32 calls this module makes; util::registry() is the table in
// force. Tests substitute wrappers that record the arguments and forward to
// the real registry.
using RegistryApi = util::RegistryApi;

// Keys opened to read values ask for nothing more than querying them: a
// standard user may read much of HKEY_LOCAL_MACHINE but write none of it, and
// a request that includes write rights is refused outright.
inline constexpr REGSAM kReadAccess = KEY_QUERY_VALUE;

// Keys opened or created to write, create or delete ask for exactly these
// rights: query, set, create subkey, enumerate, notify, create link. Not
// KEY_ALL_ACCESS, which would also demand DELETE, READ_CONTROL, WRITE_DAC and
// WRITE_OWNER and so fail on keys a normal user can edit.
inline constexpr REGSAM kKeyAccess =
    KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY | KEY_CREATE_LINK;
static_assert(kKeyAccess == 0x3F);

// Returned by ReadValueFromKey for value types other than REG_SZ and
// REG_DWORD, which it does not interpret.
inline constexpr LONG kUnsupportedValueType = ERROR_UNSUPPORTED_TYPE;

// Returned by WriteValueToKey when a text given for a REG_DWORD is not a
// decimal number in the signed 32-bit range.
inline constexpr LONG kNotANumber = ERROR_INVALID_DATA;

// True for HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE and the
// other predefined roots, which must never be closed.
bool isPredefinedRoot(HKEY key) noexcept;

// Reads a REG_SZ as text (exactly the stored bytes, so a stored terminator
// comes back as a trailing NUL) or a REG_DWORD as a number.
// Returns the registry status; on a failed probe, an unsupported type or a
// failed REG_DWORD read, `value` is left as it was; on a failed REG_SZ read
// it becomes empty. Other types give kUnsupportedValueType. valueName may be
// null or "" for the key's default value.
LONG ReadValueFromKey(HKEY key, const char* valueName, RegistryValue& value,
                      const RegistryApi& api = util::registry()) noexcept;

// Opens root\subkeyPath, reads the value, closes the key. Empty when the key
// cannot be opened or the value cannot be read.
RegistryValue ReadValueAt(HKEY root, const char* subkeyPath, const char* valueName,
                          const RegistryApi& api = util::registry()) noexcept;

// REG_SZ: stores the value as text without a terminator (numbers in decimal,
// empty as ""). REG_DWORD: stores a number; a text must be a decimal number
// (optional '-', digits only) or kNotANumber is returned and nothing is
// written; empty stores 0. Any other type: writes nothing and returns 0.
LONG WriteValueToKey(HKEY key, const char* valueName, DWORD type, const RegistryValue& value,
                     const RegistryApi& api = util::registry()) noexcept;

// Opens root\subkeyPath (without creating it) and writes as WriteValueToKey.
void WriteValueAt(HKEY root, const char* subkeyPath, const char* valueName, const RegistryValue& value, DWORD type,
                  const RegistryApi& api = util::registry()) noexcept;

// Creates root\subkeyPath and any missing parents; an existing key is left
// as it is.
void CreateKeyAt(HKEY root, const char* subkeyPath, const RegistryApi& api = util::registry()) noexcept;

// Deletes root\subkeyPath; the registry refuses keys that still have subkeys.
void DeleteKeyAt(HKEY root, const char* subkeyPath, const RegistryApi& api = util::registry()) noexcept;

// Deletes one value of root\subkeyPath.
void DeleteValueAt(HKEY root, const char* subkeyPath, const char* valueName,
                   const RegistryApi& api = util::registry()) noexcept;

}  // namespace ostrel
