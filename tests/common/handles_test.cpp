// The handle owners give back exactly what they took, once.
#include "handles.h"
#include "registry.h"

#include <gtest/gtest.h>

#include <utility>

TEST(UniqueKey, ClosesItsKeyButNeverAPredefinedRoot) {
    // Wine ignores a close of a root, so the recognition itself is checked.
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG})
        EXPECT_TRUE(util::isPredefinedKey(root));
    {
        util::UniqueKey root(HKEY_CURRENT_USER);
    }
    HKEY probe = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &probe), ERROR_SUCCESS)
        << "the predefined root must still work";
    RegCloseKey(probe);

    util::UniqueKey k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, k.put()), ERROR_SUCCESS);
    HKEY raw = k.get();
    EXPECT_FALSE(util::isPredefinedKey(raw));
    util::UniqueKey moved(std::move(k));
    EXPECT_FALSE(k);
    EXPECT_EQ(moved.get(), raw);
    moved.reset();
    DWORD n = 0;
    EXPECT_NE(RegQueryInfoKeyA(raw, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS)
        << "the key must be closed";
}

TEST(WindowDC, GoesBackToTheWindowItCameFrom) {
    HWND desk = GetDesktopWindow();
    HDC raw = nullptr;
    {
        util::WindowDC dc = util::WindowDC::ofWindow(desk);
        ASSERT_TRUE(dc);
        EXPECT_EQ(dc.window(), desk);
        raw = dc.get();
        util::WindowDC moved(std::move(dc));
        EXPECT_FALSE(dc);
        EXPECT_EQ(moved.get(), raw);
    }
    // A released common DC can be released no more.
    EXPECT_EQ(ReleaseDC(desk, raw), 0);
}

TEST(UniqueIcon, DestroysWhatItOwns) {
    BYTE andBits[32 * 4] = {};
    BYTE xorBits[32 * 4] = {};
    HICON raw = CreateIcon(GetModuleHandleA(nullptr), 32, 32, 1, 1, andBits, xorBits);
    ASSERT_NE(raw, nullptr);
    {
        util::UniqueIcon icon(raw);
    }
    EXPECT_FALSE(DestroyIcon(raw));
}
