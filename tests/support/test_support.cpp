#include "test_support.h"

#include <oleacc.h>
#include <sddl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {
// A handler that throws keeps the program alive but fails the test that made it run.
[[maybe_unused]] const bool kFailuresFailTests = [] {
    ui::setFailureReporter([](const char* what) { ADD_FAILURE() << what; });
    return true;
}();
}  // namespace

namespace testing_support {

LONG deleteTree(HKEY parent, const std::string& path) {
    // RegDeleteTree is younger than the systems these programs target.
    for (;;) {
        const util::OpenedKey k = util::openKey(parent, path.c_str(), KEY_READ);
        if (!k) return k.status;
        char name[256] = {};  // key names are at most 255 characters
        DWORD len = sizeof name;
        if (RegEnumKeyExA(k.key.get(), 0, name, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        if (const LONG status = deleteTree(k.key.get(), name); status != ERROR_SUCCESS) return status;
    }
    return RegDeleteKeyA(parent, path.c_str());
}

namespace {
bool setKeyAccess(const std::string& path, const char* sddl) {
    // The key's owner may always change who may do what with it.
    const util::OpenedKey k = util::createKey(HKEY_CURRENT_USER, path.c_str(), WRITE_DAC);
    if (!k) return false;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl, SDDL_REVISION_1, &sd, nullptr)) return false;
    const LONG status = RegSetKeySecurity(k.key.get(), DACL_SECURITY_INFORMATION, sd);
    LocalFree(sd);
    return status == ERROR_SUCCESS;
}
}  // namespace

ReadOnlyKey::ReadOnlyKey(std::string path, std::source_location where) : path_(std::move(path)) {
    UTIL_TRACE_CALLER(where);
    EXPECT_TRUE(setKeyAccess(path_, "D:P(A;;KR;;;WD)")) << "could not make " << path_ << " read-only";
}

ReadOnlyKey::~ReadOnlyKey() { EXPECT_TRUE(setKeyAccess(path_, "D:P(A;;KA;;;WD)")) << path_ << " stays read-only"; }

bool ReadOnlyKey::enforced() const {
    return util::openKey(HKEY_CURRENT_USER, path_.c_str(), KEY_SET_VALUE).status == ERROR_ACCESS_DENIED;
}

void PrintTo(const RawValue& value, std::ostream* os) {
    *os << "type " << value.type << ", " << value.bytes.size() << " bytes:";
    for (unsigned char c : value.bytes) *os << ' ' << std::hex << static_cast<int>(c) << std::dec;
}

LONG storeExact(HKEY key, const char* name, DWORD type, std::string_view bytes) {
    std::string buffer(bytes);
    buffer.push_back('\x55');
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(buffer.data()),
                          static_cast<DWORD>(bytes.size()));
}

std::optional<RawValue> fetchExact(HKEY key, const char* name) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
    std::string buffer(size, '\xbd');
    DWORD count = size;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &count) != ERROR_SUCCESS)
        return std::nullopt;
    buffer.resize(std::min(count, size));
    return RawValue{type, buffer};
}

TempFolder::TempFolder(const std::string& prefix) {
    static unsigned counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            (prefix + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    for (const auto& e : std::filesystem::recursive_directory_iterator(path_, ignored))
        SetFileAttributesA(e.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
    std::filesystem::remove_all(path_, ignored);
}

ScratchKey::ScratchKey(const std::string& name) : path_("Software\\" + name) {
    deleteTree(path_);
    key_ = std::move(util::createKey(HKEY_CURRENT_USER, path_.c_str(), KEY_ALL_ACCESS).key);
}

ScratchKey::~ScratchKey() {
    key_.reset();
    deleteTree(path_);
}

void ScratchKey::setString(const std::string& value, const std::string& data, const std::string& subkey,
                           std::source_location where) {
    UTIL_TRACE_CALLER(where);
    const std::string p = subkey.empty() ? path_ : path_ + "\\" + subkey;
    const util::OpenedKey k = util::createKey(HKEY_CURRENT_USER, p.c_str(), KEY_ALL_ACCESS);
    ASSERT_EQ(k.status, ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(k.key.get(), value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>(data.size() + 1)),
              ERROR_SUCCESS);
}

std::string ScratchKey::getString(const std::string& value, const std::string& subkey) const {
    const std::string p = subkey.empty() ? path_ : path_ + "\\" + subkey;
    const util::OpenedKey k = util::openKey(HKEY_CURRENT_USER, p.c_str(), KEY_READ);
    if (!k) return "<absent>";
    std::optional<RawValue> v = fetchExact(k.key.get(), value.c_str());
    if (!v) return "<absent>";
    while (!v->bytes.empty() && v->bytes.back() == '\0') v->bytes.pop_back();
    return v->bytes;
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

void pressAltKey(int vk, HWND target) {
    if (!target) target = GetFocus();
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(vk), 0);
    constexpr UINT kAltDown = 1u << 29;
    PostMessageA(target, WM_SYSKEYDOWN, static_cast<WPARAM>(vk), static_cast<LPARAM>(1 | (scan << 16) | kAltDown));
    PostMessageA(target, WM_SYSKEYUP, static_cast<WPARAM>(vk),
                 static_cast<LPARAM>(1 | (scan << 16) | kAltDown | (1u << 30) | (1u << 31)));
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

void settle() {
    // Work an action leaves behind; WM_TIMER is left out on purpose.
    constexpr UINT kWork = QS_INPUT | QS_POSTMESSAGE | QS_SENDMESSAGE | QS_PAINT | QS_HOTKEY;
    // Wine delivers what the X server answers a moment later: the queue
    // counts as empty once nothing new has come for this long.
    constexpr DWORD kQuiet = 15;
    // A window that posts to itself for ever must not hang the test.
    constexpr DWORD kBound = 5000;
    const DWORD start = GetTickCount();
    do {
        ui::doEvents();
    } while (MsgWaitForMultipleObjects(0, nullptr, FALSE, kQuiet, kWork) == WAIT_OBJECT_0 &&
             GetTickCount() - start < kBound);
    ui::doEvents();
}

void moveCursor(int x, int y, std::source_location where) {
    const auto there = [x, y] {
        POINT p{};
        GetCursorPos(&p);
        return p.x == x && p.y == y;
    };
    constexpr DWORD kDeadline = 3000;
    const DWORD start = GetTickCount();
    do {
        SetCursorPos(x, y);
        if (pumpUntil(there, kDeadline - (GetTickCount() - start))) {
            settle();
            if (there()) return;
        }
    } while (GetTickCount() - start < kDeadline);
    POINT p{};
    GetCursorPos(&p);
    UTIL_TRACE_CALLER(where);
    ADD_FAILURE() << "the pointer did not stay at " << x << ", " << y << ": it is at " << p.x << ", " << p.y;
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
        EXPECT_EQ(client.right, pixelsAt(form.spec().clientWidth, dpi));
        EXPECT_EQ(client.bottom, pixelsAt(form.spec().clientHeight, dpi));
    }
    MapWindowPoints(form.hwnd(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    for (const TwipsRow& row : rows) {
        SCOPED_TRACE(::testing::Message() << "control " << row.id);
        const ui::Control& c = form.control(row.id);
        RECT r{};
        GetWindowRect(c.hwnd(), &r);
        EXPECT_EQ(r.left - client.left, pixelsAt(row.left, dpi));
        EXPECT_EQ(r.top - client.top, pixelsAt(row.top, dpi));
        EXPECT_EQ(r.right - r.left, pixelsAt(row.width, dpi));
        EXPECT_EQ(r.bottom - r.top, pixelsAt(row.height, dpi));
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

// ------------------------------------------------------- high contrast ----

void PrintTo(const ControlColours& c, std::ostream* os) {
    *os << std::hex << "text " << c.text << ", back " << c.back << ", brush " << c.brush << std::dec;
}

ControlColours controlColours(HWND form, UINT msg, HWND control) {
    constexpr COLORREF kSentinelText = RGB(0xDE, 0xAD, 0xBE), kSentinelBack = RGB(0xEF, 0xBE, 0xAD);
    HDC dc = CreateCompatibleDC(nullptr);
    SetTextColor(dc, kSentinelText);
    SetBkColor(dc, kSentinelBack);
    const auto brush = reinterpret_cast<HBRUSH>(
        SendMessageA(form, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    LOGBRUSH lb{};
    const bool solid = brush && GetObjectA(brush, sizeof lb, &lb) == sizeof lb && lb.lbStyle == BS_SOLID;
    const ControlColours answer{GetTextColor(dc), GetBkColor(dc), solid ? lb.lbColor : CLR_INVALID};
    DeleteDC(dc);
    return answer;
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
    if (acc->get_accDescription(self, &b) == S_OK) r.description = fromBstr(b);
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
