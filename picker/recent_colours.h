// The colours a user picked and those defined in the colour dialog, kept per
// user as lists of "#RRGGBB" entries separated by commas.
#pragma once

#include "settings.h"
#include "win.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace picker::recent {

constexpr std::size_t kMaxColours = 16;

// The entries of a stored list that are "#RRGGBB" (any case, blanks around
// it allowed), in order; the others are skipped; no more than 16.
std::vector<COLORREF> parseList(const std::string& text);
// "#RRGGBB" entries in red, green, blue order, separated by commas.
std::string listText(std::span<const COLORREF> colours);
// A stored history: its entries, each once (the first stays), at most 16.
std::vector<COLORREF> parseHistory(const std::string& text);
// The history after a pick: the colour at the front, nowhere else, and no
// more than 16 colours.
std::vector<COLORREF> withPick(std::vector<COLORREF> history, COLORREF pick);
// The colour dialog's 16 custom colours from a stored list, in order; the
// slots the list does not fill are black, as the dialog's own are at first.
std::array<COLORREF, kMaxColours> customColours(const std::string& text);

// The lists as stored in the program's options: read afresh before every
// change and written at once, so that two running copies keep each other's.
class Store {
public:
    Store(const SettingsStore& settings, std::string section) : settings_(settings), section_(std::move(section)) {}

    std::vector<COLORREF> history() const;
    // Adds a pick to the front; false when it could not be written.
    bool add(COLORREF pick) const;
    bool clear() const;
    std::array<COLORREF, kMaxColours> custom() const;
    bool saveCustom(std::span<const COLORREF> colours) const;

private:
    std::string read(const char* value) const;
    const SettingsStore& settings_;
    std::string section_;
};

}  // namespace picker::recent
