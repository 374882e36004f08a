#include "late_bound.h"

#include <string>

namespace util {

HMODULE systemModule(const char* dll) {
    if (HMODULE loaded = GetModuleHandleA(dll)) return loaded;
    // The DLL's own dependencies are looked for in the system folder too,
    // never in the program's (a portable copy unzipped into Downloads).
    // Windows 8 and later, and 7 with its loader update, know the flag.
    if (HMODULE module = LoadLibraryExA(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
    // Elsewhere the flag is refused; a whole path with the altered search
    // starts the dependencies' search in the DLL's own folder.
    char folder[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryA(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    return LoadLibraryExA((std::string(folder, n) + "\\" + dll).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

void taskMemFree(void* p) {
    if (!p) return;
    static const auto free = lateBound<decltype(&::CoTaskMemFree)>("ole32.dll", "CoTaskMemFree");
    if (free) free(p);
}

}  // namespace util
