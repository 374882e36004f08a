// A program started through the layer like the four, which soon meets an
// exception that nothing catches: a callback that must not throw, throws.
// The failures test starts it and reads what its user would see.
#include "ui.h"

#include <stdexcept>

namespace {

void (*volatile g_fail)() = [] { throw std::runtime_error("the uncaught test's own failure"); };

void mustNotThrow() noexcept { g_fail(); }

void CALLBACK tick(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    mustNotThrow();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return ui::runProgram("Uncaught test", [] { SetTimer(nullptr, 0, 10, tick); });
}
