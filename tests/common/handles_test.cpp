// The handle owners give back exactly what they took, once.
#include "handles.h"
#include "registry.h"

#include <gtest/gtest.h>

#include <utility>

TEST(UniqueKey, ClosesItsKeyButNeverAPredefinedRoot) {
    // Wine ignores a close of a root, so the recognition itself is checked.
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG})
        EXPECT_TRUE(util::isPredefinedKey(root));
    { util::UniqueKey root(HKEY_CURRENT_USER); }
    HKEY probe = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &probe), ERROR_SUCCESS)
        << "the predefined root must still work";
    RegCloseKey(probe);

    util::UniqueKey k;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, k.put()), ERROR_SUCCESS);
    HKEY raw = k.get();
    EXPECT_FALSE(util::isPredefinedKey(raw));
    util::UniqueKey moved(std::move(k));
    EXPECT_FALSE(k);  // NOLINT(bugprone-use-after-move): what a move leaves behind is the point
    EXPECT_EQ(moved.get(), raw);
    moved.reset();
    DWORD n = 0;
    EXPECT_NE(RegQueryInfoKeyA(raw, nullptr, nullptr, nullptr, &n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr),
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
        EXPECT_FALSE(dc);  // NOLINT(bugprone-use-after-move): what a move leaves behind is the point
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
    { util::UniqueIcon icon(raw); }
    EXPECT_FALSE(DestroyIcon(raw));
}

TEST(UniqueKernelHandle, HoldsNothingForEitherInvalidValue) {
    // One rule for every kind: null is never held, nor the kind's own invalid value.
    for (HANDLE invalid : {HANDLE{}, INVALID_HANDLE_VALUE}) {
        util::UniqueKernelHandle h(invalid);
        EXPECT_FALSE(h);
        EXPECT_EQ(h.get(), nullptr);
        util::UniqueKernelHandle put;
        *put.put() = invalid;
        EXPECT_FALSE(put);
        EXPECT_EQ(put.get(), nullptr);
        EXPECT_EQ(put.release(), nullptr);
    }
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    {
        util::UniqueKernelHandle h(event);
        EXPECT_TRUE(h);
        h.reset(INVALID_HANDLE_VALUE);
        EXPECT_FALSE(h);
        EXPECT_EQ(h.get(), nullptr);
    }
    SetLastError(0);
    EXPECT_FALSE(SetEvent(event)) << "the event must be closed";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

namespace {
// The DC of the last WM_PAINT and whether it was still valid for drawing
// while the owner was alive; painted through the owner alone.
HDC g_paintDc = nullptr;
bool g_paintDcDrew = false;
LRESULT CALLBACK paintProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        const util::PaintDC dc(w);
        g_paintDc = dc.get();
        RECT r{0, 0, 1, 1};
        g_paintDcDrew = dc && FillRect(dc.get(), &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))) &&
                        dc.dirty().right > dc.dirty().left;
        return 0;
    }
    return DefWindowProcA(w, msg, wp, lp);
}
}  // namespace

TEST(PaintDC, EndsThePaintItBegan) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = paintProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "handles_test_paint";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, nullptr, nullptr,
                             wc.hInstance, nullptr);
    ASSERT_NE(w, nullptr);
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    EXPECT_NE(g_paintDc, nullptr);
    EXPECT_TRUE(g_paintDcDrew);
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE)) << "nothing is left to paint";
    // EndPaint gave the common DC back: it can be released no more.
    EXPECT_EQ(ReleaseDC(w, g_paintDc), 0);
    DestroyWindow(w);
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
}

TEST(OpenedKey, IsAnOwnerOrTheError) {
    const char* path = "Software\\utilities_handles_test";
    RegDeleteKeyA(HKEY_CURRENT_USER, path);
    {
        const util::OpenedKey missing = util::openKey(HKEY_CURRENT_USER, path, KEY_QUERY_VALUE);
        EXPECT_EQ(missing.status, ERROR_FILE_NOT_FOUND);
        EXPECT_FALSE(missing);
        EXPECT_EQ(missing.key.get(), nullptr);

        const util::OpenedKey created = util::createKey(HKEY_CURRENT_USER, path, KEY_SET_VALUE);
        ASSERT_TRUE(created);
        EXPECT_EQ(created.disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
        const util::OpenedKey again = util::createKey(HKEY_CURRENT_USER, path, KEY_SET_VALUE);
        ASSERT_TRUE(again);
        EXPECT_EQ(again.disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
        const util::OpenedKey opened = util::openKey(HKEY_CURRENT_USER, path, KEY_QUERY_VALUE);
        EXPECT_TRUE(opened);
        EXPECT_EQ(opened.status, ERROR_SUCCESS);
    }
    // Every owner closed its key: the key can be deleted, and the root still works.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
    const util::OpenedKey root = util::openKey(HKEY_CURRENT_USER, "", KEY_QUERY_VALUE);
    EXPECT_TRUE(root);
}
