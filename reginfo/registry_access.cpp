#include "registry_access.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

namespace ostrel {

namespace {

std::optional<std::int32_t> parseDecimal(std::string_view text) noexcept {
    std::int32_t number = 0;
    const char* const end = text.data() + text.size();
    // from_chars takes no '+', no blanks and rejects out-of-range input, so
    // only a text that is exactly a signed 32-bit decimal gets through.
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || stop != end) return std::nullopt;
    return number;
}

std::string textForWrite(const RegistryValue& value) {
    if (const auto text = value.text()) return std::string(*text);
    if (const auto number = value.number()) return std::to_string(*number);
    return std::string();
}

std::optional<std::int32_t> numberForWrite(const RegistryValue& value) noexcept {
    if (const auto number = value.number()) return number;
    // A text that is not a number is refused rather than stored as 0: the
    // caller discards statuses, and leaving the old data is less harmful than
    // silently clobbering it.
    if (const auto text = value.text()) return parseDecimal(*text);
    return 0;
}

// Any non-NUL byte will do; see WriteValueToKey.
constexpr char kNoTerminatorGuard = '\x7f';

}  // namespace

bool isPredefinedRoot(HKEY key) noexcept { return key != nullptr && util::isPredefinedKey(key); }

LONG ReadValueFromKey(HKEY key, const char* valueName, RegistryValue& value, const RegistryApi& api) noexcept {
    // A text is read whole. A number is offered at most 4 bytes: a malformed
    // REG_DWORD that is longer is refused with ERROR_MORE_DATA instead of
    // overrunning it, and a shorter one fills the low-order bytes of a zeroed
    // number. Other types are not read.
    const auto offer = [](DWORD type, DWORD size) -> std::optional<DWORD> {
        if (type == REG_SZ) return size;
        if (type == REG_DWORD) return std::min<DWORD>(size, sizeof(std::uint32_t));
        return std::nullopt;
    };
    try {
        const util::ValueRead read = util::readValue(key, valueName, offer, 0, api);
        if (!read.readTried) return read.status == ERROR_SUCCESS ? kUnsupportedValueType : read.status;
        if (read.type == REG_SZ) {
            value = read.status == ERROR_SUCCESS
                        ? RegistryValue::makeText(std::string(read.bytes.begin(), read.bytes.end()))
                        : RegistryValue();
        } else if (read.status == ERROR_SUCCESS) {
            std::uint32_t number = 0;
            if (!read.bytes.empty()) std::memcpy(&number, read.bytes.data(), read.bytes.size());
            value = RegistryValue::makeNumber(static_cast<std::int32_t>(number));
        }
        return read.status;
    } catch (const std::exception&) {
        // Only allocating the buffer or the text can throw (bad_alloc, or
        // length_error past a 32-bit string's limit), and only after calls
        // that succeeded: the value could not be read, and comes back empty
        // like any other that cannot.
        value = RegistryValue();
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

RegistryValue ReadValueAt(HKEY root, const char* subkeyPath, const char* valueName, const RegistryApi& api) noexcept {
    // Failure needs no check: the handle stays null and the read on it fails.
    const util::OpenedKey key = util::openKey(root, subkeyPath, kReadAccess, api);
    RegistryValue value;
    ReadValueFromKey(key.key.get(), valueName, value, api);
    return value;
}

LONG WriteValueToKey(HKEY key, const char* valueName, DWORD type, const RegistryValue& value,
                     const RegistryApi& api) noexcept {
    try {
        switch (type) {
        case REG_SZ: {
            std::string text = textForWrite(value);
            if (!std::in_range<DWORD>(text.size())) return ERROR_INVALID_PARAMETER;
            const auto length = static_cast<DWORD>(text.size());
            // Windows NT, and Wine after it, store an extra NUL when the byte
            // just past the given length is NUL, for callers that forgot to
            // count the terminator. A non-NUL byte there makes the registry
            // keep exactly `length` bytes.
            text.push_back(kNoTerminatorGuard);
            return api.setValue(key, valueName, 0, type, reinterpret_cast<const BYTE*>(text.data()), length);
        }
        case REG_DWORD: {
            const auto number = numberForWrite(value);
            if (!number) return kNotANumber;
            const std::int32_t bits = *number;
            return api.setValue(key, valueName, 0, type, reinterpret_cast<const BYTE*>(&bits), sizeof bits);
        }
        default:
            return ERROR_SUCCESS;
        }
    } catch (const std::exception&) {
        // Only allocation can fail here: copying the text and its guard byte.
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

void WriteValueAt(HKEY root, const char* subkeyPath, const char* valueName, const RegistryValue& value, DWORD type,
                  const RegistryApi& api) noexcept {
    const util::OpenedKey key = util::openKey(root, subkeyPath, kKeyAccess, api);
    WriteValueToKey(key.key.get(), valueName, type, value, api);
}

void CreateKeyAt(HKEY root, const char* subkeyPath, const RegistryApi& api) noexcept {
    // Only that the key exists matters: it is closed again at once.
    util::createKey(root, subkeyPath, kKeyAccess, api);
}

void DeleteKeyAt(HKEY root, const char* subkeyPath, const RegistryApi& api) noexcept {
    api.deleteKey(root, subkeyPath);
}

void DeleteValueAt(HKEY root, const char* subkeyPath, const char* valueName, const RegistryApi& api) noexcept {
    const util::OpenedKey key = util::openKey(root, subkeyPath, kKeyAccess, api);
    api.deleteValue(key.key.get(), valueName);
}

}  // namespace ostrel
