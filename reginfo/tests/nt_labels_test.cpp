// The four label texts NT-family Windows' facts make, decided without the
// registry: which product name Windows 11 stores, and what a version made of
// parts of which some are missing reads as.
#include "../nt_version.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace {

using ostrel::NtValues;
using ostrel::RegistryValue;

RegistryValue text(const char* s) { return s ? RegistryValue::makeText(s) : RegistryValue{}; }
RegistryValue number(std::optional<std::uint32_t> n) {
    return n ? RegistryValue::makeNumber(static_cast<std::int32_t>(*n)) : RegistryValue{};
}

constexpr std::nullopt_t kNone = std::nullopt;

TEST(NtLabels, ProductNameAndVersionFromWhatTheKeyHolds) {
    // clang-format off
    const struct {
        const char* what;
        const char *owner, *organisation, *product, *build;
        std::optional<std::uint32_t> major, minor;
        const char* legacy;
        std::optional<std::uint32_t> revision;
        std::array<const char*, 4> shown;
    } rows[] = {
        // Windows 11 still stores "Windows 10 ..."; its builds start at 22000.
        {"the last build of Windows 10's numbering", "Ada", "Engines", "Windows 10 Pro", "21999", 10, 0, "6.3", 1,
         {"Ada", "Engines", "Windows 10 Pro", "ver. 10.0.21999.1"}},
        {"the first build of Windows 11", "Ada", "Engines", "Windows 10 Pro", "22000", 10, 0, "6.3", 2,
         {"Ada", "Engines", "Windows 11 Pro", "ver. 10.0.22000.2"}},
        {"a Windows 11 Home", "Bo", "", "Windows 10 Home", "26100", 10, 0, "6.3", 2894,
         {"Bo", "", "Windows 11 Home", "ver. 10.0.26100.2894"}},
        // Only a name that starts with "Windows 10" is Windows 11's: servers
        // and other editions share its builds.
        {"a server on a Windows 11 build", "Ada", "Engines", "Windows Server 2025 Datacenter", "26100", 10, 0, "6.3",
         2894, {"Ada", "Engines", "Windows Server 2025 Datacenter", "ver. 10.0.26100.2894"}},
        {"\"Windows 10\" not at the start", "Ada", "Engines", "Microsoft Windows 10 Pro", "22631", 10, 0, "6.3", 4602,
         {"Ada", "Engines", "Microsoft Windows 10 Pro", "ver. 10.0.22631.4602"}},
        {"an older Windows on a later build", "Ada", "Engines", "Windows 8.1 Pro", "22631", kNone, kNone, "6.3", kNone,
         {"Ada", "Engines", "Windows 8.1 Pro", "ver. 6.3.22631"}},
        // Each part missing: it is left out with its dot.
        {"no owner", nullptr, "Engines", "Windows 10 Pro", "22631", 10, 0, "6.3", 4602,
         {"", "Engines", "Windows 11 Pro", "ver. 10.0.22631.4602"}},
        {"no organisation", "Ada", nullptr, "Windows 10 Pro", "22631", 10, 0, "6.3", 4602,
         {"Ada", "", "Windows 11 Pro", "ver. 10.0.22631.4602"}},
        {"no product name", "Ada", "Engines", nullptr, "22631", 10, 0, "6.3", 4602,
         {"Ada", "Engines", "", "ver. 10.0.22631.4602"}},
        {"no build: Windows 10's name stays", "Ada", "Engines", "Windows 10 Pro", nullptr, 10, 0, "6.3", 4602,
         {"Ada", "Engines", "Windows 10 Pro", "ver. 10.0.4602"}},
        {"no update revision", "Ada", "Engines", "Windows 10 Pro", "22631", 10, 0, "6.3", kNone,
         {"Ada", "Engines", "Windows 11 Pro", "ver. 10.0.22631"}},
        {"no major number: the legacy text", "Ada", "Engines", "Windows 10 Pro", "19045", kNone, 0, "6.3", 5247,
         {"Ada", "Engines", "Windows 10 Pro", "ver. 6.3.19045.5247"}},
        {"no minor number: the legacy text", "Ada", "Engines", "Windows 10 Pro", "19045", 10, kNone, "6.3", 5247,
         {"Ada", "Engines", "Windows 10 Pro", "ver. 6.3.19045.5247"}},
        {"no numbers and no legacy text", "Ada", "Engines", "Windows 10 Pro", "19045", kNone, kNone, nullptr, 5247,
         {"Ada", "Engines", "Windows 10 Pro", "ver. 19045.5247"}},
        {"the numbers without the legacy text", "Ada", "Engines", "Windows 10 Pro", "19045", 10, 0, nullptr, 5247,
         {"Ada", "Engines", "Windows 10 Pro", "ver. 10.0.19045.5247"}},
        {"a revision past 31 bits", "Ada", "Engines", "Windows 10 Pro", "19045", 10, 0, "6.3", 0x80000000u,
         {"Ada", "Engines", "Windows 10 Pro", "ver. 10.0.19045.2147483648"}},
        {"nothing at all", nullptr, nullptr, nullptr, nullptr, kNone, kNone, nullptr, kNone, {"", "", "", "ver. "}},
    };
    // clang-format on
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        NtValues values;
        values.owner = text(r.owner);
        values.organisation = text(r.organisation);
        values.productName = text(r.product);
        values.buildNumber = text(r.build);
        values.majorVersion = number(r.major);
        values.minorVersion = number(r.minor);
        values.legacyVersion = text(r.legacy);
        values.updateRevision = number(r.revision);
        const std::array<std::string, 4> shown{r.shown[0], r.shown[1], r.shown[2], r.shown[3]};
        EXPECT_EQ(ostrel::ntLabelTexts(values), shown);
    }
}

}  // namespace
