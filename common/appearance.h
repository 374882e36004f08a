// The system's colour scheme as the window layer reads it: whether high
// contrast is on, and the system colours. Read through one table, so that a
// test can switch high contrast on and change colours, which Wine cannot.
#pragma once

#include "scoped_override.h"
#include "win.h"

#include <functional>

namespace appearance {

struct Table {
    // SPI_GETHIGHCONTRAST's "on" flag.
    std::function<bool()> highContrast;
    // GetSysColor.
    std::function<COLORREF(int index)> sysColor;
};

// The table in force; starts out with the real calls. Not synchronised:
// tests replace members on the one thread that paints.
Table& current();
Table real();

// A test's replacements, for its scope.
using Override = util::ScopedOverride<Table, current>;

inline bool highContrast() { return current().highContrast(); }
inline COLORREF sysColor(int index) { return current().sysColor(index); }

}  // namespace appearance
