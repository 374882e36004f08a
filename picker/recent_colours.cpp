#include "recent_colours.h"

#include <algorithm>
#include <optional>

namespace picker::recent {

namespace {

int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

std::optional<COLORREF> parseEntry(std::string entry) {
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
    while (!entry.empty() && blank(entry.back())) entry.pop_back();
    const auto first = std::find_if_not(entry.begin(), entry.end(), blank);
    entry.erase(entry.begin(), first);
    if (entry.size() != 7 || entry[0] != '#') return std::nullopt;
    int channel[3];
    for (int i = 0; i < 3; ++i) {
        const int hi = hexDigit(entry[1 + 2 * i]), lo = hexDigit(entry[2 + 2 * i]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channel[i] = hi * 16 + lo;
    }
    return RGB(channel[0], channel[1], channel[2]);
}

std::string hexPair(int v) { return {"0123456789ABCDEF"[(v >> 4) & 15], "0123456789ABCDEF"[v & 15]}; }

// The stored entries that parse and that `keep` takes, up to 16.
template <class Keep>
std::vector<COLORREF> entries(const std::string& text, Keep keep) {
    std::vector<COLORREF> colours;
    std::size_t start = 0;
    while (start <= text.size() && colours.size() < kMaxColours) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const auto c = parseEntry(text.substr(start, comma - start));
        if (c && keep(colours, *c)) colours.push_back(*c);
        start = comma + 1;
    }
    return colours;
}

constexpr const char* kHistory = "History";
constexpr const char* kCustom = "CustomColors";

}  // namespace

std::vector<COLORREF> parseList(const std::string& text) {
    return entries(text, [](const std::vector<COLORREF>&, COLORREF) { return true; });
}

std::string listText(std::span<const COLORREF> colours) {
    std::string text;
    for (const COLORREF c : colours) {
        if (!text.empty()) text += ',';
        text += "#" + hexPair(GetRValue(c)) + hexPair(GetGValue(c)) + hexPair(GetBValue(c));
    }
    return text;
}

std::vector<COLORREF> parseHistory(const std::string& text) {
    // A repeated entry takes no place: it must not keep a later one out.
    return entries(text, [](const std::vector<COLORREF>& kept, COLORREF c) {
        return std::find(kept.begin(), kept.end(), c) == kept.end();
    });
}

std::vector<COLORREF> withPick(std::vector<COLORREF> history, COLORREF pick) {
    std::erase(history, pick);
    history.insert(history.begin(), pick);
    if (history.size() > kMaxColours) history.resize(kMaxColours);
    return history;
}

std::array<COLORREF, kMaxColours> customColours(const std::string& text) {
    std::array<COLORREF, kMaxColours> slots{};
    const std::vector<COLORREF> stored = parseList(text);
    std::copy(stored.begin(), stored.end(), slots.begin());
    return slots;
}

std::string Store::read(const char* value) const { return settings_.get(section_, value, "").value_or(""); }

std::vector<COLORREF> Store::history() const { return parseHistory(read(kHistory)); }

bool Store::add(COLORREF pick) const {
    const std::string before = read(kHistory);
    const std::string after = listText(withPick(parseHistory(before), pick));
    return after == before || settings_.save(section_, kHistory, after);
}

bool Store::clear() const { return settings_.save(section_, kHistory, ""); }

std::array<COLORREF, kMaxColours> Store::custom() const { return customColours(read(kCustom)); }

bool Store::saveCustom(std::span<const COLORREF> colours) const {
    return settings_.save(section_, kCustom, listText(colours));
}

}  // namespace picker::recent
