// System DLLs bound at their first use come from the system folder only: a
// DLL of the same name beside the program, as a download could plant it, is
// never loaded.
#include "late_bound.h"
#include "module_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {
std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }
}  // namespace

TEST(SystemModule, ComesFromTheSystemFolderOnly) {
    constexpr const char* kPlanted = "utilities-planted-test.dll";
    const fs::path planted = fs::path(util::modulePathW()).parent_path() / kPlanted;
    std::error_code leftOver;
    fs::remove(planted, leftOver);  // by a run that failed with it loaded
    fs::copy_file(fs::path(util::modulePathW()), planted);
    // As data only: nothing of it runs, but the search is the ordinary one.
    HMODULE plain = LoadLibraryExA(kPlanted, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(plain, nullptr) << "an ordinary load finds it beside the program";
    if (plain) FreeLibrary(plain);
    EXPECT_EQ(util::systemModule(kPlanted), nullptr);
    EXPECT_EQ((util::lateBound<void (*)()>(kPlanted, "main")), nullptr);
    fs::remove(planted);

    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    for (const char* dll : {"riched20.dll", "oleacc.dll"}) {
        SCOPED_TRACE(dll);
        HMODULE module = util::systemModule(dll);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(util::systemModule(dll), module) << "loaded once, then kept";
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(module, path, MAX_PATH);
        EXPECT_EQ(lstrcmpiW(fs::path(path).parent_path().wstring().c_str(), system), 0) << narrow(path);
    }
    EXPECT_NE((util::lateBound<void (*)()>("oleacc.dll", "LresultFromObject")), nullptr);
    EXPECT_EQ((util::lateBound<void (*)()>("oleacc.dll", "NoSuchEntryPoint")), nullptr);
}
