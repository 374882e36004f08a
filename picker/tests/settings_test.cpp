// The settings store against the real registry: what each kind of stored
// value reads back as, the short ones the sampling tick reads and the long
// ones that need a second look.
#include "settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using picker::SettingsStore;
using testing_support::ScratchKey;

namespace {

constexpr const char* kApp = "ravlin-settings-test";

// Stores exactly these bytes, with no terminating NUL added.
void storeRaw(const ScratchKey& store, const char* name, DWORD type, const std::string& bytes) {
    util::UniqueKey k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, (store.path() + "\\Options").c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, k.put(), nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k.get(), name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
}

}  // namespace

TEST(SettingsStore, ReadsEveryKindOfStoredValue) {
    ScratchKey store(kApp);
    SettingsStore settings(kApp);
    EXPECT_EQ(settings.get("Options", "Style", "2"), "2") << "no section yet";

    const std::string longText(300, 'x');
    const struct {
        const char* name;
        DWORD type;
        std::string bytes;
        std::string expected;
    } rows[] = {
        {"digit", REG_SZ, std::string("5\0", 2), "5"},
        {"empty", REG_SZ, std::string("\0", 1), ""},
        {"embedded NUL", REG_SZ, std::string("ab\0cd\0", 6), "ab"},
        {"longer than a short read", REG_SZ, longText + '\0', longText},
        {"expandable, as stored", REG_EXPAND_SZ, std::string("%TEMP%\0", 7), "%TEMP%"},
        {"a number", REG_DWORD, std::string("\x03\0\0\0", 4), "default"},
        {"long binary", REG_BINARY, std::string(200, '\x01'), "default"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        storeRaw(store, row.name, row.type, row.bytes);
        EXPECT_EQ(settings.get("Options", row.name, "default"), row.expected);
    }
    {
        // A text stored without its NUL: the byte after it must not be one,
        // or the registry adds it. "abcX" with size 3 stores "abc" alone.
        util::UniqueKey k;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, (store.path() + "\\Options").c_str(), 0, KEY_SET_VALUE, k.put()),
                  ERROR_SUCCESS);
        const char bytes[] = "abcX";
        ASSERT_EQ(RegSetValueExA(k.get(), "cut", 0, REG_SZ, reinterpret_cast<const BYTE*>(bytes), 3), ERROR_SUCCESS);
    }
    EXPECT_EQ(settings.get("Options", "cut", "default"), "abc");
    EXPECT_EQ(settings.get("Options", "absent", "default"), "default");
}

TEST(SettingsStore, SavedTextsReadBackAsSaved) {
    ScratchKey store(kApp);
    SettingsStore settings(kApp);
    for (const std::string& text : {std::string("0"), std::string("-1500"), std::string(), std::string(100, '7')}) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(settings.save("Options", "Top", text));
        EXPECT_EQ(settings.get("Options", "Top", "default"), text);
        EXPECT_EQ(store.getString("Top", "Options"), text);
    }
}
