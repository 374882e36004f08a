#include "registry.h"

#include <algorithm>
#include <memory>

namespace util {

OpenedKey openKey(HKEY root, const char* path, REGSAM access, const RegistryApi& api) noexcept {
    OpenedKey k{ERROR_INVALID_HANDLE, UniqueKey(api, root)};
    k.status = api.openKey(root, path, 0, access, k.key.put());
    return k;
}

OpenedKey createKey(HKEY root, const char* path, REGSAM access, const RegistryApi& api) noexcept {
    OpenedKey k{ERROR_INVALID_HANDLE, UniqueKey(api, root)};
    k.status =
        api.createKey(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, k.key.put(), &k.disposition);
    return k;
}

ValueRead readValue(HKEY key, const char* name, ReadOffer offer, int retries, const RegistryApi& api, DWORD firstTry) {
    ValueRead r;
    if (firstTry > 0) {
        const auto buffer = std::make_unique<BYTE[]>(firstTry);
        DWORD count = firstTry;
        r.status = api.queryValue(key, name, nullptr, &r.type, buffer.get(), &count);
        if (r.status != ERROR_MORE_DATA) {
            // Whatever the value is, this call said it; a type not wanted stays unread.
            r.readTried = r.status == ERROR_SUCCESS && offer(r.type, count).has_value();
            if (r.readTried) r.bytes.assign(buffer.get(), buffer.get() + std::min(count, firstTry));
            return r;
        }
    }
    for (;;) {
        DWORD size = 0;
        r.status = api.queryValue(key, name, nullptr, &r.type, nullptr, &size);
        r.bytes.clear();
        r.readTried = false;
        if (r.status != ERROR_SUCCESS) return r;
        const std::optional<DWORD> offered = offer(r.type, size);
        if (!offered) return r;
        // A real buffer even for nothing: a null one would make the read
        // another probe, which succeeds whatever the value has grown to.
        const auto buffer = std::make_unique<BYTE[]>(std::max<DWORD>(*offered, 1));
        DWORD count = *offered;
        DWORD readType = REG_NONE;  // the type that decided the offer stays the one reported
        r.readTried = true;
        r.status = api.queryValue(key, name, nullptr, &readType, buffer.get(), &count);
        if (r.status == ERROR_MORE_DATA && retries-- > 0) continue;
        if (r.status == ERROR_SUCCESS) r.bytes.assign(buffer.get(), buffer.get() + std::min(count, *offered));
        return r;
    }
}

std::string textUpToNul(std::span<const BYTE> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), BYTE{0});
    return std::string(bytes.begin(), end);
}

}  // namespace util
