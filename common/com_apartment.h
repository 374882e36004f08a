// The user-interface thread's COM apartment: the shell's calls (opening a
// web address, the notification area) expect a single-threaded one.
#pragma once

#include "win.h"

#include <objbase.h>

namespace util {

// Entered for the program's whole run, from start to the end of WinMain.
class ComApartment {
public:
    ComApartment() noexcept
        : entered_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (entered_) CoUninitialize();
    }
    bool entered() const noexcept { return entered_; }

private:
    bool entered_;
};

}  // namespace util
