// Calls into system DLLs that a program needs only now and then (the shell,
// the colour dialog, sounds, the COM allocator, what a screen reader reads,
// tooltips, the version lookup) are looked up at their first use: starting
// the program then loads none of those DLLs, nor theirs.
#pragma once

#include "win.h"

namespace util {

// A DLL of the system's own folder, loaded from there with its dependencies
// (never one planted beside the program or in the current folder), and kept
// loaded; null when the system folder has none of that name.
HMODULE systemModule(const char* dll);

// The entry point of a system DLL as a pointer of the given type, or null
// where the DLL or the entry point is missing.
template <class F>
F lateBound(const char* dll, const char* name) {
    const HMODULE module = systemModule(dll);
    return module ? reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name))) : nullptr;
}

// Frees memory from the COM task allocator (item-ID lists from the shell).
void taskMemFree(void* p);

}  // namespace util
