#include "value_text.h"

#include <type_traits>
#include <variant>

namespace ostrel {

std::string valueText(const RegistryValue& value) {
    return value.visit([](const auto& held) -> std::string {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, std::string>)
            return held;
        else if constexpr (std::is_same_v<Held, std::int32_t>)
            return std::to_string(held);
        else
            return std::string();
    });
}

std::string_view visibleText(std::string_view text) noexcept { return text.substr(0, text.find('\0')); }

}  // namespace ostrel
