// The advapi32 registry calls the programs make, gathered in one table so
// that a test can put wrappers in their place that record the arguments (the
// access asked for, above all) and forward to the real registry.
#pragma once

#include "win.h"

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

}  // namespace util
