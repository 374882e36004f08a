// How ostrel turns registry values into the texts its labels show.
#pragma once

#include "registry_access.h"

#include <string>
#include <string_view>

namespace ostrel {

// Empty gives "", a text comes back byte for byte (a stored terminator
// included), a number as its signed decimal text.
std::string valueText(const RegistryValue& value);

// A window text ends at its first NUL, so that is where a label's text ends
// too: a stored terminator is never drawn as a stray glyph, and what the
// label reports as its text is exactly what it shows.
std::string_view visibleText(std::string_view text) noexcept;

}  // namespace ostrel
