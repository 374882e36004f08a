// The colour value texts: pure functions, so that every notation can be
// checked against a table without a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace picker {

// Six uppercase hex digits of a colour value in its stored order (BBGGRR),
// or the empty text when it has more than six (above &H00FFFFFF or negative).
std::string FullHex(const int32_t& lsValue);

// The text shown for colour c under the "Style" text; any text other than
// "0" to "5" gives the unpadded hexadecimal digits.
std::string notationText(const std::string& style, int32_t c);

// The decimal number a stored text starts with (leading blanks skipped, "."
// as decimal point); 0 when it starts with none. May be infinite.
double numericValue(const std::string& text);

// A numeric value made a whole number (halves to the even neighbour), or
// nothing when it is not finite or lies outside [lo, hi].
std::optional<long long> wholeNumber(double v, long long lo, long long hi);

}  // namespace picker
