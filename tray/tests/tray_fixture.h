// What the tray tests share: the record's byte layout on each architecture,
// the expected bytes of a record, and a fixture that records every effect
// that would leave the process (the shell's icon calls, the popup menu, the
// message box and the end of the process).
#pragma once

#include "effects.h"
#include "form1.h"
#include "popup_menu.h"
#include "test_support.h"
#include "tray_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

namespace tray_test {

// Where the fields of the first-generation record lie, written out by hand
// rather than taken from the headers, so that a wrong header would show.
struct Layout {
    size_t size, hWnd, uID, uFlags, uCallbackMessage, hIcon, szTip, handleBytes;
};
#if defined(_WIN64)
constexpr Layout kLayout{104, 8, 16, 20, 24, 32, 40, 8};
#else
constexpr Layout kLayout{88, 4, 8, 12, 16, 20, 24, 4};
#endif

using Bytes = std::vector<uint8_t>;

inline void put(Bytes& b, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The tooltip field as it must look: the text, a NUL, spaces up to 64.
inline std::string tipField(const std::string& text) {
    std::string f = text;
    f += '\0';
    f.resize(64, ' ');
    return f;
}

struct Expect {
    UINT flags = 0;
    UINT callback = 0;
    HICON icon = nullptr;
    const std::string* tip = nullptr;  // the 64-byte field, or none
};

inline Bytes expectedBytes(HWND owner, const Expect& e) {
    Bytes b(kLayout.size, 0);
    put(b, 0, kLayout.size, 4);
    put(b, kLayout.hWnd, reinterpret_cast<uintptr_t>(owner), kLayout.handleBytes);
    put(b, kLayout.uID, 9999, 4);
    put(b, kLayout.uFlags, e.flags, 4);
    put(b, kLayout.uCallbackMessage, e.callback, 4);
    put(b, kLayout.hIcon, reinterpret_cast<uintptr_t>(e.icon), kLayout.handleBytes);
    if (e.tip) std::memcpy(b.data() + kLayout.szTip, e.tip->data(), 64);
    return b;
}

struct Call {
    DWORD message;
    Bytes bytes;    // the record's cbSize bytes
    bool restZero;  // nothing beyond cbSize was written
};

inline Call capture(DWORD message, const NOTIFYICONDATAA* d) {
    const auto* p = reinterpret_cast<const uint8_t*>(d);
    Call c{message, Bytes(p, p + kLayout.size), true};
    for (size_t i = kLayout.size; i < sizeof(NOTIFYICONDATAA); ++i)
        if (p[i] != 0) c.restZero = false;
    return c;
}

// Checks one recorded call against the message and the fields it must carry.
inline void expectCall(const Call& call, DWORD message, HWND owner, const Expect& e,
                       std::source_location where = std::source_location::current()) {
    UTIL_TRACE_CALLER(where);
    EXPECT_EQ(call.message, message);
    EXPECT_EQ(call.bytes, expectedBytes(owner, e));
    EXPECT_TRUE(call.restZero);
}

struct Popup {
    HMENU menu;
    UINT flags;
    int x, y;
    HWND owner;
    bool paramsGiven;
    TPMPARAMS params;        // as given, when given
    size_t foregroundCalls;  // calls to take the foreground made before the menu opened
};

struct Box {
    HWND owner;
    std::string text, caption;
    UINT type;
};

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& t = effects::current();
        t.notifyIcon = [this](DWORD m, NOTIFYICONDATAA* d) {
            calls.push_back(capture(m, d));
            return TRUE;
        };
        t.trackPopupMenuEx = [this](HMENU m, UINT f, int x, int y, HWND o, LPTPMPARAMS p) {
            popups.push_back({m, f, x, y, o, p != nullptr, p ? *p : TPMPARAMS{}, foregrounds.size()});
            return TRUE;
        };
        t.setForegroundWindow = [this](HWND w) {
            foregrounds.push_back(w);
            return SetForegroundWindow(w);
        };
        t.messageBox = [this](HWND o, LPCSTR text, LPCSTR caption, UINT type) {
            boxes.push_back({o, text ? text : "<null>", caption ? caption : "<null>", type});
            return IDOK;
        };
        t.exitProcess = [this](UINT code) { exits.push_back(code); };
        t.allowMessage = [this](HWND w, UINT m) {
            allowed.emplace_back(w, m);
            return TRUE;
        };
    }

    // The shell takes NIM_ADD only while `refuse` says no; every call is recorded.
    void refuseAddsWhile(const bool& refuse) {
        effects::current().notifyIcon = [this, &refuse](DWORD m, NOTIFYICONDATAA* d) {
            calls.push_back(capture(m, d));
            return m == NIM_ADD && refuse ? FALSE : TRUE;
        };
    }
    size_t countOf(DWORD message) const {
        return static_cast<size_t>(
            std::count_if(calls.begin(), calls.end(), [message](const Call& c) { return c.message == message; }));
    }

    tray::Form1& start() {
        form = std::make_unique<tray::Form1>();
        form->Form_Load();
        testing_support::settle();
        return *form;
    }

    HWND picture() const { return form->control(tray::Form1::Picture1).hwnd(); }
    HWND form2Window() const { return form->menu().form2() ? form->menu().form2()->hwnd() : nullptr; }

    // A notification as the shell sends it: posted to the picture box's window.
    void notifyFromShell(LPARAM mouseMessage) {
        PostMessageA(picture(), tray::kCallbackMessage, tray::kIconId, mouseMessage);
        testing_support::settle();
    }

    void expectIconSet(size_t index, HICON icon, std::source_location where = std::source_location::current()) {
        UTIL_TRACE_CALLER(where);
        ASSERT_LT(index, calls.size());
        expectCall(calls[index], NIM_MODIFY, picture(), {.flags = NIF_ICON, .icon = icon});
    }

    effects::Override seam;
    std::vector<Call> calls;
    std::vector<Popup> popups;
    std::vector<Box> boxes;
    std::vector<HWND> foregrounds;  // windows asked to take the foreground
    std::vector<UINT> exits;
    std::vector<std::pair<HWND, UINT>> allowed;  // messages let through from lower integrity levels
    std::unique_ptr<tray::Form1> form;
};

}  // namespace tray_test
