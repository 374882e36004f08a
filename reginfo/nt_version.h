// The four facts as NT-family Windows keeps them: Windows 95, 98 and ME kept
// them under Windows\CurrentVersion, which on Windows NT, 2000, XP and every
// later one holds none of them.
#pragma once

#include "registry_access.h"

#include <array>
#include <string>

namespace ostrel {

inline const HKEY kNtRoot = HKEY_LOCAL_MACHINE;
inline constexpr const char* kNtKeyPath = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
// Read rights only, and the 64-bit view: a 32-bit program on 64-bit Windows
// would otherwise read the copy under WOW6432Node, which is not kept up to
// date. On 32-bit Windows the flag is ignored.
inline constexpr REGSAM kNtAccess = KEY_QUERY_VALUE | KEY_WOW64_64KEY;

// What the NT key holds that the four labels need, as read.
struct NtValues {
    RegistryValue owner;           // "RegisteredOwner"
    RegistryValue organisation;    // "RegisteredOrganization"
    RegistryValue productName;     // "ProductName"
    RegistryValue buildNumber;     // "CurrentBuildNumber", a text
    RegistryValue majorVersion;    // "CurrentMajorVersionNumber", Windows 10 and later
    RegistryValue minorVersion;    // "CurrentMinorVersionNumber"
    RegistryValue legacyVersion;   // "CurrentVersion": "6.3" since Windows 8.1, whatever runs
    RegistryValue updateRevision;  // "UBR", Windows 10 and later
};

// Opens the key once, reads the values, closes it; values that are missing,
// cannot be read or are not of the type Windows stores them as (text for the
// names, the build and the legacy version, a number for the others) stay
// empty, all of them when the key cannot be opened.
NtValues readNtValues(const RegistryApi& api = util::registry());

// The four label texts: owner, organisation, product name (Windows 11 still
// stores "Windows 10 ..." there; build 22000 and later is Windows 11) and
// "ver. " with major.minor.build.revision, where a missing part is left out
// with its dot and the legacy text stands for major.minor when the numbers
// are missing.
std::array<std::string, 4> ntLabelTexts(const NtValues& values);

}  // namespace ostrel
