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
    const util::OpenedKey k = util::createKey(HKEY_CURRENT_USER, (store.path() + "\\Options").c_str(), KEY_SET_VALUE);
    ASSERT_EQ(k.status, ERROR_SUCCESS);
    ASSERT_EQ(testing_support::storeExact(k.key.get(), name, type, bytes), ERROR_SUCCESS);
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
        // A text stored without its NUL.
        storeRaw(store, "cut", REG_SZ, "abc");
        const util::OpenedKey k =
            util::openKey(HKEY_CURRENT_USER, (store.path() + "\\Options").c_str(), KEY_QUERY_VALUE);
        EXPECT_EQ(testing_support::fetchExact(k.key.get(), "cut"), (testing_support::RawValue{REG_SZ, "abc"}));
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

// A store the user may read but not write: saving fails and says so, and
// what was stored before still reads back.
TEST(SettingsStore, AKeyThatCannotBeWrittenFailsToSaveAndStillReads) {
    ScratchKey store(kApp);
    SettingsStore settings(kApp);
    ASSERT_TRUE(settings.save("Options", "Top", "100"));
    const testing_support::ReadOnlyKey readOnly(store.path() + "\\Options");
    if (!readOnly.enforced()) GTEST_SKIP() << "this Wine does not check a key's access rights";
    EXPECT_FALSE(settings.save("Options", "Top", "200"));
    EXPECT_FALSE(settings.save("Options", "Left", "300")) << "nor is a new value added";
    EXPECT_EQ(settings.get("Options", "Top", "default"), "100");
    EXPECT_EQ(settings.get("Options", "Left", "default"), "default");
}
