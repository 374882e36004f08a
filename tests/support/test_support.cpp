#include "test_support.h"

#include <algorithm>
#include <vector>

namespace {
// A handler that throws keeps the program alive but fails the test that made it run.
[[maybe_unused]] const bool g_failuresFailTests = [] {
    ui::setFailureReporter([](const char* what) { ADD_FAILURE() << what; });
    return true;
}();
}  // namespace

namespace testing_support {

void deleteTree(const std::string& path) {
    // RegDeleteTree is younger than the systems these programs target.
    for (;;) {
        util::UniqueKey k;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, k.put()) != ERROR_SUCCESS) return;
        char name[256] = {};
        DWORD len = sizeof name;
        if (RegEnumKeyExA(k.get(), 0, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        deleteTree(path + "\\" + name);
    }
    RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
}

ScratchKey::ScratchKey(const std::string& name) : path_("Software\\" + name) {
    deleteTree(path_);
    RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.put(),
                    nullptr);
}

ScratchKey::~ScratchKey() {
    key_.reset();
    deleteTree(path_);
}

void ScratchKey::setString(const std::string& value, const std::string& data, const std::string& subkey,
                           std::source_location where) {
    UTIL_TRACE_CALLER(where);
    util::UniqueKey k;
    const std::string p = subkey.empty() ? path_ : path_ + "\\" + subkey;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, p.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, k.put(),
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k.get(), value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>(data.size() + 1)),
              ERROR_SUCCESS);
}

std::string ScratchKey::getString(const std::string& value, const std::string& subkey) const {
    util::UniqueKey k;
    const std::string p = subkey.empty() ? path_ : path_ + "\\" + subkey;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, p.c_str(), 0, KEY_READ, k.put()) != ERROR_SUCCESS) return "<absent>";
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(k.get(), value.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return "<absent>";
    std::vector<char> buf(size + 1, '\0');
    if (RegQueryValueExA(k.get(), value.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &size) !=
        ERROR_SUCCESS)
        return "<absent>";
    std::string s(buf.data(), size);
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

bool ScratchKey::hasValue(const std::string& value, const std::string& subkey) const {
    return getString(value, subkey) != "<absent>";
}

void click(HWND wnd, int x, int y) {
    if (x < 0) {
        RECT r{};
        GetClientRect(wnd, &r);
        x = r.right / 2;
        y = r.bottom / 2;
    }
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageA(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(wnd, WM_LBUTTONUP, 0, at);
    settle();
}

void pressKey(int vk, HWND target) {
    if (!target) target = GetFocus();
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(vk), 0);
    PostMessageA(target, WM_KEYDOWN, static_cast<WPARAM>(vk), static_cast<LPARAM>(1 | (scan << 16)));
    PostMessageA(target, WM_KEYUP, static_cast<WPARAM>(vk),
                 static_cast<LPARAM>(1 | (scan << 16) | (1u << 30) | (1u << 31)));
    settle();
}

bool pumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        ui::doEvents();
        if (done && done()) return true;
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) return done ? done() : false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(timeoutMs - spent, 10), QS_ALLINPUT);
    }
}

void moveCursor(int x, int y) {
    SetCursorPos(x, y);
    pumpUntil(
        [&] {
            POINT p{};
            GetCursorPos(&p);
            return p.x == x && p.y == y;
        },
        2000);
    settle(100);
    SetCursorPos(x, y);
    settle(20);
}

std::string windowText(HWND wnd) {
    char buf[1024] = {};
    GetWindowTextA(wnd, buf, sizeof buf);
    return buf;
}

}  // namespace testing_support
