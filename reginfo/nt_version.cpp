#include "nt_version.h"

#include "value_text.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel {

namespace {

std::string Shown(const RegistryValue& value) { return std::string(VisibleText(ValueText(value))); }

// A DWORD is unsigned, however RegistryValue holds it; a text is taken as it is.
std::string Part(const RegistryValue& value)
{
    if (const auto number = value.Number()) return std::to_string(static_cast<std::uint32_t>(*number));
    return Shown(value);
}

std::optional<unsigned long> Build(const RegistryValue& value)
{
    if (const auto number = value.Number()) return static_cast<std::uint32_t>(*number);
    const std::string text = Shown(value);
    unsigned long build = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), build);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return build;
}

constexpr unsigned long kFirstWindows11Build = 22000;
constexpr std::string_view kWindows10 = "Windows 10";

}  // namespace

NtValues ReadNtValues(const RegistryApi& api)
{
    NtValues values;
    const util::OpenedKey opened = util::openKey(kNtRoot, kNtKeyPath, kNtAccess, api);
    if (!opened) return values;
    const HKEY key = opened.key.get();
    const struct {
        const char* name;
        RegistryValue NtValues::*field;
    } kReads[] = {
        {"RegisteredOwner", &NtValues::owner},
        {"RegisteredOrganization", &NtValues::organisation},
        {"ProductName", &NtValues::productName},
        {"CurrentBuildNumber", &NtValues::buildNumber},
        {"CurrentMajorVersionNumber", &NtValues::majorVersion},
        {"CurrentMinorVersionNumber", &NtValues::minorVersion},
        {"CurrentVersion", &NtValues::legacyVersion},
        {"UBR", &NtValues::updateRevision},
    };
    for (const auto& read : kReads) ReadValueFromKey(key, read.name, values.*read.field, api);
    return values;
}

std::array<std::string, 4> NtLabelTexts(const NtValues& values)
{
    std::string product = Shown(values.productName);
    const auto build = Build(values.buildNumber);
    if (build && *build >= kFirstWindows11Build && product.starts_with(kWindows10))
        product.replace(0, kWindows10.size(), "Windows 11");

    std::string version;
    const auto append = [&version](const std::string& part) {
        if (part.empty()) return;
        if (!version.empty()) version += '.';
        version += part;
    };
    if (values.majorVersion.IsNumber() && values.minorVersion.IsNumber()) {
        append(Part(values.majorVersion));
        append(Part(values.minorVersion));
    } else {
        append(Shown(values.legacyVersion));
    }
    append(Part(values.buildNumber));
    append(Part(values.updateRevision));
    return {Shown(values.owner), Shown(values.organisation), product, "ver. " + version};
}

}  // namespace ostrel
