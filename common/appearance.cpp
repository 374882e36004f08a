#include "appearance.h"

namespace appearance {

Table real() {
    Table t;
    t.highContrast = [] {
        HIGHCONTRASTA hc{};
        hc.cbSize = sizeof hc;
        return SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
    };
    t.sysColor = [](int index) { return GetSysColor(index); };
    return t;
}

Table& current() {
    static Table t = real();
    return t;
}

}  // namespace appearance
