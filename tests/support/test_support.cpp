#include "test_support.h"

#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// ------------------------------------------------------------------ DPI ----

void sendDpiChanged(const ui::Form& form, int dpi) {
    RECT r{};
    GetWindowRect(form.hwnd(), &r);
    const int w = MulDiv(r.right - r.left, dpi, form.dpi()), h = MulDiv(r.bottom - r.top, dpi, form.dpi());
    RECT suggested{r.left, r.top, r.left + w, r.top + h};
    SendMessageA(form.hwnd(), 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

void expectLaidOutAt(const ui::Form& form, std::span<const TwipsRow> rows, int dpi, ClientSize size,
                     std::source_location where) {
    UTIL_TRACE_CALLER(where);
    SCOPED_TRACE(::testing::Message() << "at " << dpi << " dpi");
    EXPECT_EQ(form.dpi(), dpi);
    RECT client{};
    GetClientRect(form.hwnd(), &client);
    if (size == ClientSize::FromTable) {
        EXPECT_EQ(client.right, ui::toPixels(form.spec().clientWidth, dpi));
        EXPECT_EQ(client.bottom, ui::toPixels(form.spec().clientHeight, dpi));
    }
    MapWindowPoints(form.hwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    for (const TwipsRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "control " << row.id);
        const ui::Control& c = form.control(row.id);
        RECT r{};
        GetWindowRect(c.hwnd(), &r);
        EXPECT_EQ(r.left - client.left, ui::toPixels(row.left, dpi));
        EXPECT_EQ(r.top - client.top, ui::toPixels(row.top, dpi));
        EXPECT_EQ(r.right - r.left, ui::toPixels(row.width, dpi));
        EXPECT_EQ(r.bottom - r.top, ui::toPixels(row.height, dpi));
        LOGFONTA lf{};
        ASSERT_TRUE(GetObjectA(c.font(), sizeof lf, &lf));
        EXPECT_EQ(lf.lfHeight, -static_cast<LONG>(std::lround(row.points * dpi / 72.0)));
        const auto selected = reinterpret_cast<HFONT>(SendMessageA(c.hwnd(), WM_GETFONT, 0, 0));
        if (selected) {
            EXPECT_EQ(selected, c.font()) << "the control draws with another font";
        }
    }
}

namespace {
using Rects = std::vector<std::array<LONG, 4>>;
BOOL CALLBACK addRect(HWND w, LPARAM data) {
    RECT r{};
    GetWindowRect(w, &r);
    reinterpret_cast<Rects*>(data)->push_back({r.left, r.top, r.right, r.bottom});
    return TRUE;
}
}  // namespace

std::vector<std::array<LONG, 4>> layoutOf(HWND form) {
    Rects rects;
    addRect(form, reinterpret_cast<LPARAM>(&rects));
    EnumChildWindows(form, addRect, reinterpret_cast<LPARAM>(&rects));
    return rects;
}

int harnessDpi() {
    const char* text = std::getenv("UTIL_DPI");
    return text ? std::atoi(text) : 96;
}

// ------------------------------------------------------- accessibility ----

namespace {

std::string fromBstr(BSTR b) {
    if (!b) return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, b, static_cast<int>(SysStringLen(b)), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, b, static_cast<int>(SysStringLen(b)), s.data(), n, nullptr, nullptr);
    SysFreeString(b);
    return s;
}

struct ComThread {
    ComThread() { CoInitialize(nullptr); }
};

IAccessible* objectOf(HWND wnd) {
    static ComThread com;
    IAccessible* acc = nullptr;
    if (FAILED(AccessibleObjectFromWindow(wnd, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&acc))))
        return nullptr;
    return acc;
}

}  // namespace

AccessibleRead readAccessible(HWND wnd) {
    AccessibleRead r;
    IAccessible* acc = objectOf(wnd);
    if (!acc) return r;
    r.found = true;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT v;
    VariantInit(&v);
    if (acc->get_accRole(self, &v) == S_OK && v.vt == VT_I4) r.role = v.lVal;
    VariantClear(&v);
    if (acc->get_accState(self, &v) == S_OK && v.vt == VT_I4) r.state = v.lVal;
    VariantClear(&v);
    BSTR b = nullptr;
    if (acc->get_accName(self, &b) == S_OK) r.name = fromBstr(b);
    b = nullptr;
    if (acc->get_accValue(self, &b) == S_OK) {
        r.hasValue = true;
        r.value = fromBstr(b);
    }
    b = nullptr;
    if (acc->get_accDefaultAction(self, &b) == S_OK) r.defaultAction = fromBstr(b);
    acc->Release();
    return r;
}

HRESULT doDefaultAction(HWND wnd) {
    IAccessible* acc = objectOf(wnd);
    if (!acc) return E_FAIL;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    const HRESULT hr = acc->accDoDefaultAction(self);
    acc->Release();
    return hr;
}

std::string roleName(long role) {
    char buf[128] = {};
    if (GetRoleTextA(static_cast<DWORD>(role), buf, sizeof buf) == 0) return std::to_string(role);
    return buf;
}

namespace {
// The recorders alive, each with a hook of its own.
std::vector<WinEventRecorder*>& recorders() {
    static std::vector<WinEventRecorder*> all;
    return all;
}
}  // namespace

WinEventRecorder::WinEventRecorder(HWND wnd) : wnd_(wnd) {
    recorders().push_back(this);
    hook_ = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, &WinEventRecorder::hook, GetCurrentProcessId(), 0,
                            WINEVENT_OUTOFCONTEXT);
}

WinEventRecorder::~WinEventRecorder() {
    if (hook_) UnhookWinEvent(hook_);
    std::erase(recorders(), this);
}

void CALLBACK WinEventRecorder::hook(HWINEVENTHOOK h, DWORD event, HWND wnd, LONG object, LONG child, DWORD, DWORD) {
    for (WinEventRecorder* r : recorders())
        if (r->hook_ == h && wnd == r->wnd_ && object == OBJID_CLIENT && child == CHILDID_SELF)
            r->events_.push_back(event);
}

int WinEventRecorder::count(DWORD event) {
    settle();
    return static_cast<int>(std::count(events_.begin(), events_.end(), event));
}

}  // namespace testing_support
