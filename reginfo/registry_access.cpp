#include "registry_access.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <iterator>
#include <memory>
#include <new>
#include <system_error>
#include <utility>

namespace ostrel {

namespace {

// Holds a handle this module opened or created so that none outlives the
// call that obtained it, whichever way the call ends.
class OwnedKey {
public:
    OwnedKey(const RegistryApi& api, HKEY parent) noexcept : api_(api), parent_(parent) {}
    ~OwnedKey()
    {
        // A predefined root is shared by the whole process, and a handle equal
        // to the parent belongs to our caller (a registry may hand the parent
        // back for an empty path); closing either would pull it from under them.
        if (key_ != nullptr && key_ != parent_ && !IsPredefinedRoot(key_)) api_.closeKey(key_);
    }
    OwnedKey(const OwnedKey&) = delete;
    OwnedKey& operator=(const OwnedKey&) = delete;

    HKEY* Receive() noexcept { return &key_; }
    HKEY Get() const noexcept { return key_; }

private:
    const RegistryApi& api_;
    HKEY parent_;
    HKEY key_ = nullptr;
};

std::optional<std::int32_t> ParseDecimal(std::string_view text) noexcept
{
    std::int32_t number = 0;
    const char* const end = text.data() + text.size();
    // from_chars takes no '+', no blanks and rejects out-of-range input, so
    // only a text that is exactly a signed 32-bit decimal gets through.
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || stop != end) return std::nullopt;
    return number;
}

std::string TextForWrite(const RegistryValue& value)
{
    if (const auto text = value.Text()) return std::string(*text);
    if (const auto number = value.Number()) return std::to_string(*number);
    return std::string();
}

std::optional<std::int32_t> NumberForWrite(const RegistryValue& value) noexcept
{
    if (const auto number = value.Number()) return number;
    // A text that is not a number is refused rather than stored as 0: the
    // caller discards statuses, and leaving the old data is less harmful than
    // silently clobbering it.
    if (const auto text = value.Text()) return ParseDecimal(*text);
    return 0;
}

// Any non-NUL byte will do; see WriteValueToKey.
constexpr char kNoTerminatorGuard = '\x7f';

}  // namespace

const RegistryApi& SystemRegistry() noexcept
{
    return util::systemRegistry();
}

bool IsPredefinedRoot(HKEY key) noexcept
{
    const HKEY roots[] = {
        HKEY_CLASSES_ROOT,     HKEY_CURRENT_USER,
        HKEY_LOCAL_MACHINE,    HKEY_USERS,
        HKEY_PERFORMANCE_DATA, HKEY_CURRENT_CONFIG,
        HKEY_DYN_DATA,         HKEY_CURRENT_USER_LOCAL_SETTINGS,
        HKEY_PERFORMANCE_TEXT, HKEY_PERFORMANCE_NLSTEXT,
    };
    return std::find(std::begin(roots), std::end(roots), key) != std::end(roots);
}

LONG ReadValueFromKey(HKEY key, const char* valueName, RegistryValue& value,
                      const RegistryApi& api) noexcept
{
    LONG status = ERROR_SUCCESS;
    try {
        DWORD type = REG_NONE;
        DWORD size = 0;
        status = api.queryValue(key, valueName, nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS) return status;

        switch (type) {
            case REG_SZ: {
                // Exactly `size` bytes, and a real buffer even when size is 0: a
                // null buffer would make the second call another probe, which
                // succeeds with whatever length the value has grown to meanwhile.
                std::unique_ptr<BYTE[]> buffer(new BYTE[size]());
                DWORD count = size;
                status = api.queryValue(key, valueName, nullptr, &type, buffer.get(), &count);
                if (status == ERROR_SUCCESS) {
                    // A value that shrank since the probe reports its new length;
                    // a count above what we handed over is never believed.
                    count = std::min(count, size);
                    value = RegistryValue::MakeText(
                        std::string(reinterpret_cast<const char*>(buffer.get()), count));
                } else {
                    value = RegistryValue();
                }
                break;
            }
            case REG_DWORD: {
                // A malformed REG_DWORD can be longer than 4 bytes. Offering at
                // most 4 lets the registry refuse it with ERROR_MORE_DATA instead
                // of writing past `number`; a shorter one fills the low-order
                // bytes of a zeroed number.
                DWORD number = 0;
                DWORD count = std::min<DWORD>(size, sizeof number);
                status = api.queryValue(key, valueName, nullptr, &type,
                                        reinterpret_cast<BYTE*>(&number), &count);
                if (status == ERROR_SUCCESS)
                    value = RegistryValue::MakeNumber(static_cast<std::int32_t>(number));
                break;
            }
            default:
                status = kUnsupportedValueType;
                break;
        }
    } catch (const std::exception&) {
        // Only allocating the buffer or the text can throw (bad_alloc, or
        // length_error past a 32-bit string's limit). Nothing was assigned,
        // so the value is still what it was; the status is whatever the
        // last registry call returned.
    }
    return status;
}

RegistryValue ReadValueAt(HKEY root, const char* subkeyPath, const char* valueName,
                          const RegistryApi& api) noexcept
{
    OwnedKey key(api, root);
    // Failure needs no check: the handle stays null and the read on it fails.
    api.openKey(root, subkeyPath, 0, kReadAccess, key.Receive());
    RegistryValue value;
    ReadValueFromKey(key.Get(), valueName, value, api);
    return value;
}

LONG WriteValueToKey(HKEY key, const char* valueName, DWORD type, const RegistryValue& value,
                     const RegistryApi& api) noexcept
{
    try {
        switch (type) {
            case REG_SZ: {
                std::string text = TextForWrite(value);
                if (!std::in_range<DWORD>(text.size())) return ERROR_INVALID_PARAMETER;
                const auto length = static_cast<DWORD>(text.size());
                // Windows NT, and Wine after it, store an extra NUL when the byte
                // just past the given length is NUL, for callers that forgot to
                // count the terminator. A non-NUL byte there makes the registry
                // keep exactly `length` bytes.
                text.push_back(kNoTerminatorGuard);
                return api.setValue(key, valueName, 0, type,
                                    reinterpret_cast<const BYTE*>(text.data()), length);
            }
            case REG_DWORD: {
                const auto number = NumberForWrite(value);
                if (!number) return kNotANumber;
                const std::int32_t bits = *number;
                return api.setValue(key, valueName, 0, type, reinterpret_cast<const BYTE*>(&bits),
                                    sizeof bits);
            }
            default:
                return ERROR_SUCCESS;
        }
    } catch (const std::exception&) {
        // Only allocation can fail here: copying the text and its guard byte.
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

void WriteValueAt(HKEY root, const char* subkeyPath, const char* valueName,
                  const RegistryValue& value, DWORD type, const RegistryApi& api) noexcept
{
    OwnedKey key(api, root);
    api.openKey(root, subkeyPath, 0, kKeyAccess, key.Receive());
    WriteValueToKey(key.Get(), valueName, type, value, api);
}

void CreateKeyAt(HKEY root, const char* subkeyPath, const RegistryApi& api) noexcept
{
    OwnedKey key(api, root);
    DWORD disposition = 0;
    api.createKey(root, subkeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, kKeyAccess, nullptr,
                  key.Receive(), &disposition);
}

void DeleteKeyAt(HKEY root, const char* subkeyPath, const RegistryApi& api) noexcept
{
    api.deleteKey(root, subkeyPath);
}

void DeleteValueAt(HKEY root, const char* subkeyPath, const char* valueName,
                   const RegistryApi& api) noexcept
{
    OwnedKey key(api, root);
    api.openKey(root, subkeyPath, 0, kKeyAccess, key.Receive());
    api.deleteValue(key.Get(), valueName);
}

}  // namespace ostrel
