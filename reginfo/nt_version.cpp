#include "nt_version.h"

#include "value_text.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel {

namespace {

std::string shown(const RegistryValue& value) { return std::string(visibleText(valueText(value))); }

// A DWORD is unsigned, however RegistryValue holds it; a text is taken as it is.
std::string versionPart(const RegistryValue& value) {
    if (const auto number = value.number()) return std::to_string(static_cast<std::uint32_t>(*number));
    return shown(value);
}

std::optional<unsigned long> buildOf(const RegistryValue& value) {
    if (const auto number = value.number()) return static_cast<std::uint32_t>(*number);
    const std::string text = shown(value);
    unsigned long build = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), build);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return build;
}

constexpr unsigned long kFirstWindows11Build = 22000;
constexpr std::string_view kWindows10 = "Windows 10";

}  // namespace

NtValues readNtValues(const RegistryApi& api) {
    NtValues values;
    const util::OpenedKey opened = util::openKey(kNtRoot, kNtKeyPath, kNtAccess, api);
    if (!opened) return values;
    const HKEY key = opened.key.get();
    using Kind = RegistryValue::Kind;
    // Each as Windows stores it; a value of another type (a text UBR, a
    // number for a name) is no fact of this system's and counts as missing.
    const struct {
        const char* name;
        RegistryValue NtValues::*field;
        Kind kind;
    } kReads[] = {
        {"RegisteredOwner", &NtValues::owner, Kind::Text},
        {"RegisteredOrganization", &NtValues::organisation, Kind::Text},
        {"ProductName", &NtValues::productName, Kind::Text},
        {"CurrentBuildNumber", &NtValues::buildNumber, Kind::Text},
        {"CurrentMajorVersionNumber", &NtValues::majorVersion, Kind::Number},
        {"CurrentMinorVersionNumber", &NtValues::minorVersion, Kind::Number},
        {"CurrentVersion", &NtValues::legacyVersion, Kind::Text},
        {"UBR", &NtValues::updateRevision, Kind::Number},
    };
    for (const auto& read : kReads) {
        RegistryValue& value = values.*read.field;
        ReadValueFromKey(key, read.name, value, api);
        if (value.kind() != read.kind) value = RegistryValue();
    }
    return values;
}

std::array<std::string, 4> ntLabelTexts(const NtValues& values) {
    std::string product = shown(values.productName);
    const auto build = buildOf(values.buildNumber);
    if (build && *build >= kFirstWindows11Build && product.starts_with(kWindows10))
        product.replace(0, kWindows10.size(), "Windows 11");

    std::string version;
    const auto append = [&version](const std::string& part) {
        if (part.empty()) return;
        if (!version.empty()) version += '.';
        version += part;
    };
    if (values.majorVersion.isNumber() && values.minorVersion.isNumber()) {
        append(versionPart(values.majorVersion));
        append(versionPart(values.minorVersion));
    } else {
        append(shown(values.legacyVersion));
    }
    append(versionPart(values.buildNumber));
    append(versionPart(values.updateRevision));
    return {shown(values.owner), shown(values.organisation), product, "ver. " + version};
}

}  // namespace ostrel
