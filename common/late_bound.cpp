#include "late_bound.h"

#include <string>

namespace util {

HMODULE systemModule(const char* dll) {
    if (HMODULE loaded = GetModuleHandleA(dll)) return loaded;
    char folder[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryA(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return nullptr;
    return LoadLibraryA((std::string(folder, n) + "\\" + dll).c_str());
}

void taskMemFree(void* p) {
    if (!p) return;
    static const auto free = lateBound<decltype(&::CoTaskMemFree)>("ole32.dll", "CoTaskMemFree");
    if (free) free(p);
}

}  // namespace util
