#include "notation.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace picker {

namespace {

// The digits of a value's 32 bits in base 16 or 8, uppercase, without
// leading zeros. Written out rather than formatted: MinGW's own printf
// family would add some 20 KB to every program for these few digits.
std::string digits(int32_t v, unsigned base) {
    auto u = static_cast<uint32_t>(v);
    char buf[12];
    char* p = buf + sizeof buf;
    do {
        *--p = "0123456789ABCDEF"[u % base];
        u /= base;
    } while (u != 0);
    return std::string(p, buf + sizeof buf);
}

std::string hexDigits(int32_t v) { return digits(v, 16); }

int pairValue(const std::string& h, size_t pos) {
    if (h.size() < pos + 2) return 0;
    return static_cast<int>(std::strtol(h.substr(pos, 2).c_str(), nullptr, 16));
}

}  // namespace

std::string FullHex(const int32_t& lsValue) {
    const std::string digits = hexDigits(lsValue);
    if (digits.size() > 6) return {};
    return std::string(6 - digits.size(), '0') + digits;
}

std::string notationText(const std::string& style, int32_t c) {
    if (style == "0") return "= &H" + FullHex(c);
    if (style == "1") return "=\"#" + FullHex(c) + "\"";
    if (style == "2") return FullHex(c);
    if (style == "3") return std::to_string(c);
    if (style == "4") return " " + digits(c, 8);
    if (style == "5") {
        // The pairs of the stored order, read from the right: red, green, blue.
        const std::string h = FullHex(c);
        return " " + std::to_string(pairValue(h, 4)) + ", " + std::to_string(pairValue(h, 2)) + ", " +
               std::to_string(pairValue(h, 0));
    }
    return hexDigits(c);
}

double numericValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    std::string number;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) number += text[i++];
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        number += text[i++];
        digits = true;
    }
    if (i < text.size() && text[i] == '.') {
        number += text[i++];
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            number += text[i++];
            digits = true;
        }
    }
    if (!digits) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::string exp = "e";
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp += text[j++];
        if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
            while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) exp += text[j++];
            number += exp;
        }
    }
    // The text is plain decimal digits by now, which the system's own atof
    // reads; strtod here would be MinGW's C99 one, another 20 KB of every
    // program for the hexadecimal and infinity forms that cannot occur.
    return std::atof(number.c_str());
}

std::optional<long long> wholeNumber(double v, long long lo, long long hi) {
    if (!std::isfinite(v)) return std::nullopt;
    const double r = std::nearbyint(v);
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) return std::nullopt;
    return static_cast<long long>(r);
}

}  // namespace picker
