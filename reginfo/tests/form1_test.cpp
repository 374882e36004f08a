// ostrel's window under Wine: real window, focus and geometry, and the click
// handler reading the real machine-wide registry of the test prefix. The four
// values it reads are saved before each test and put back byte for byte after.
#include "../form1.h"
#include "../nt_version.h"
#include "../value_text.h"
#include "registry.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace std::literals;
using ostrel::Form1;
using ostrel::RegistryApi;
using testing_support::click;
using testing_support::pressKey;
using testing_support::settle;

namespace {

constexpr std::array<const char*, 4> kNames = {"RegisteredOwner", "RegisteredOrganization", "Version", "VersionNumber"};
// The same facts as every NT-family Windows keeps them.
constexpr std::array<const char*, 8> kNtNames = {
    "RegisteredOwner",           "RegisteredOrganization",    "ProductName",    "CurrentBuildNumber",
    "CurrentMajorVersionNumber", "CurrentMinorVersionNumber", "CurrentVersion", "UBR"};
constexpr std::array<int, 4> kLabels = {Form1::Label1, Form1::Label2, Form1::Label3, Form1::Label4};

// A value as the registry holds it: its type and exact data.
using Stored = testing_support::RawValue;

Stored sz(std::string_view bytes) { return {REG_SZ, std::string(bytes)}; }
Stored dword(std::uint32_t n) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((n >> (8 * i)) & 0xff);
    return {REG_DWORD, bytes};
}

std::string describe(const std::optional<Stored>& s) {
    if (!s) return "absent";
    std::ostringstream os;
    os << "type " << s->type << ", " << s->bytes.size() << " bytes:";
    for (const char c : s->bytes) os << ' ' << std::hex << (static_cast<unsigned>(c) & 0xff);
    return os.str();
}

// The key Form1 reads, opened by the test itself to arrange and restore it.
class MachineKey {
public:
    explicit MachineKey(const char* path = Form1::kKeyPath, REGSAM view = 0) {
        util::OpenedKey opened = util::openKey(Form1::kRoot, path, KEY_QUERY_VALUE | KEY_SET_VALUE | view);
        if (!opened) ADD_FAILURE() << "cannot open the machine key: " << opened.status;
        key_ = std::move(opened.key);
    }

    explicit operator bool() const { return static_cast<bool>(key_); }

    std::optional<Stored> fetch(const char* name) const { return testing_support::fetchExact(key_.get(), name); }

    void put(const char* name, const std::optional<Stored>& value) const {
        if (!value) {
            const LONG status = RegDeleteValueA(key_.get(), name);
            EXPECT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << name << ": " << status;
        } else {
            EXPECT_EQ(ERROR_SUCCESS, testing_support::storeExact(key_.get(), name, value->type, value->bytes)) << name;
        }
        EXPECT_EQ(describe(value), describe(fetch(name))) << name << " was not stored as meant";
    }

private:
    util::UniqueKey key_;
};

// Calls Form1 makes, forwarded to the real registry unless an open is refused.
struct Recorder {
    struct Open {
        HKEY root;
        std::string path;
        DWORD options;
        REGSAM access;
        HKEY handleOnEntry;
        LONG status;
        HKEY result;
    };
    std::vector<Open> opens;
    std::vector<std::string> probes;  // value names of queries without a buffer
    std::vector<HKEY> closes;
    LONG refuseOpen = ERROR_SUCCESS;  // nonzero: every open fails with it
    // As Windows treats a standard user below HKEY_LOCAL_MACHINE: any request
    // for more than read rights is refused.
    bool standardUser = false;
};

Recorder* g_recorder = nullptr;

LONG WINAPI recordOpen(HKEY root, LPCSTR path, DWORD options, REGSAM access, PHKEY out) {
    Recorder::Open call{root, path ? path : "<null>", options, access, *out, 0, nullptr};
    // A refused open leaves the caller's handle variable alone, as the
    // registry does when the rights asked for are denied.
    // The registry view asked for is no right.
    const bool beyondRead = (access & ~static_cast<REGSAM>(KEY_READ | KEY_WOW64_64KEY | KEY_WOW64_32KEY)) != 0;
    call.status = g_recorder->refuseOpen != ERROR_SUCCESS  ? g_recorder->refuseOpen
                  : g_recorder->standardUser && beyondRead ? ERROR_ACCESS_DENIED
                                                           : RegOpenKeyExA(root, path, options, access, out);
    call.result = *out;
    g_recorder->opens.push_back(call);
    return call.status;
}

LONG WINAPI recordQuery(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD count) {
    if (data == nullptr) g_recorder->probes.push_back(name ? name : "<null>");
    return RegQueryValueExA(key, name, reserved, type, data, count);
}

LONG WINAPI recordClose(HKEY key) {
    g_recorder->closes.push_back(key);
    return RegCloseKey(key);
}

RegistryApi recordingApi() {
    RegistryApi api = util::registry();
    api.openKey = &recordOpen;
    api.queryValue = &recordQuery;
    api.closeKey = &recordClose;
    return api;
}

class Form1Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(machine);
        ASSERT_TRUE(nt);
        for (std::size_t i = 0; i < kNames.size(); ++i) saved[i] = machine.fetch(kNames[i]);
        for (std::size_t i = 0; i < kNtNames.size(); ++i) savedNt[i] = nt.fetch(kNtNames[i]);
        // Unless a test shapes it, the NT key holds none of its facts.
        arrangeNt({});
        g_recorder = &recorder;
    }

    void TearDown() override {
        form.reset();
        g_recorder = nullptr;
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            machine.put(kNames[i], saved[i]);
            EXPECT_EQ(describe(saved[i]), describe(machine.fetch(kNames[i]))) << kNames[i] << " not restored";
        }
        for (std::size_t i = 0; i < kNtNames.size(); ++i) {
            nt.put(kNtNames[i], savedNt[i]);
            EXPECT_EQ(describe(savedNt[i]), describe(nt.fetch(kNtNames[i]))) << kNtNames[i] << " not restored";
        }
    }

    Form1& start() {
        form = std::make_unique<Form1>(recordingApi());
        form->Form_Load();
        form->show();
        settle();
        return *form;
    }

    void arrange(const std::array<std::optional<Stored>, 4>& values) {
        for (std::size_t i = 0; i < kNames.size(); ++i) machine.put(kNames[i], values[i]);
    }
    void arrangeNt(const std::array<std::optional<Stored>, 8>& values) {
        for (std::size_t i = 0; i < kNtNames.size(); ++i) nt.put(kNtNames[i], values[i]);
    }

    std::string textOf(int id) const { return form->control(id).text(); }
    std::array<std::string, 4> labels() const {
        return {textOf(Form1::Label1), textOf(Form1::Label2), textOf(Form1::Label3), textOf(Form1::Label4)};
    }
    HWND button() const { return form->control(Form1::Command1).hwnd(); }
    void clickButton() { click(button()); }

    MachineKey machine;
    MachineKey nt{ostrel::kNtKeyPath, KEY_WOW64_64KEY};
    std::array<std::optional<Stored>, 4> saved;
    std::array<std::optional<Stored>, 8> savedNt;
    Recorder recorder;
    std::unique_ptr<Form1> form;
};

// ---------------------------------------------------------------- layout ----

// The control table: classes, captions and twips.
const struct {
    int id;
    const char* className;
    const char* caption;
    int left, top, width, height;
    bool border;
} kRows[] = {
    {Form1::Label1, "UtilLabel", "", 3120, 120, 2415, 255, true},
    {Form1::Label2, "UtilLabel", "", 3120, 720, 2415, 255, true},
    {Form1::Label3, "UtilLabel", "", 360, 360, 1215, 255, false},
    {Form1::Command1, "Button", "Get the infos from the system registry !", 1920, 1080, 3015, 375, false},
    {Form1::Label4, "UtilLabel", "", 360, 600, 1215, 255, false},
    {Form1::Label5, "UtilLabel", "Name", 1680, 120, 1335, 255, false},
    {Form1::Label6, "UtilLabel", "Organization", 1680, 720, 1335, 255, false},
    {Form1::Label7, "UtilLabel", Form1::kCredit, 5640, 120, 1455, 1335, false},
};

TEST_F(Form1Test, WindowSitsAtItsTwipsGeometry) {
    start();
    EXPECT_EQ("ostrel", form->caption());
    RECT frame{};
    GetWindowRect(form->hwnd(), &frame);
    EXPECT_EQ(testing_support::screenPixels(375), frame.left);
    EXPECT_EQ(testing_support::screenPixels(1440), frame.top);
    RECT client{};
    GetClientRect(form->hwnd(), &client);
    EXPECT_EQ(testing_support::screenPixels(7185), client.right);
    EXPECT_EQ(testing_support::screenPixels(1515), client.bottom);
    // Frame and caption come on top of the client area, never out of it.
    EXPECT_GT(frame.right - frame.left, client.right);
    EXPECT_GT(frame.bottom - frame.top, client.bottom);
    EXPECT_NE(0, SendMessageA(form->hwnd(), WM_GETICON, ICON_SMALL, 0)) << "our own icon";
}

TEST_F(Form1Test, ControlsSitAtTheirTwipsGeometryWithTheirCaptions) {
    start();
    POINT origin{0, 0};
    ClientToScreen(form->hwnd(), &origin);
    HFONT formFont = form->fontFor(form->spec().font);
    HWND previous = nullptr;
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.id);
        HWND wnd = GetDlgItem(form->hwnd(), row.id);
        ASSERT_NE(nullptr, wnd);
        // Tab order is creation order: each row comes right after the one before.
        EXPECT_EQ(previous ? GetWindow(previous, GW_HWNDNEXT) : GetWindow(form->hwnd(), GW_CHILD), wnd);
        previous = wnd;
        char cls[32] = {};
        GetClassNameA(wnd, cls, sizeof cls);
        EXPECT_STRCASEEQ(row.className, cls);
        EXPECT_EQ(row.caption, testing_support::windowText(wnd));
        RECT r{};
        GetWindowRect(wnd, &r);
        EXPECT_EQ(testing_support::screenPixels(row.left), r.left - origin.x);
        EXPECT_EQ(testing_support::screenPixels(row.top), r.top - origin.y);
        EXPECT_EQ(testing_support::screenPixels(row.width), r.right - r.left);
        EXPECT_EQ(testing_support::screenPixels(row.height), r.bottom - r.top);
        EXPECT_EQ(row.border, (GetWindowLongPtrA(wnd, GWL_STYLE) & WS_BORDER) != 0);
        EXPECT_EQ(reinterpret_cast<LRESULT>(formFont), SendMessageA(wnd, WM_GETFONT, 0, 0));
        const ui::Control& c = form->control(row.id);
        EXPECT_EQ(ui::kDefaultColor, c.foreColor());
        EXPECT_EQ(ui::kDefaultColor, c.backColor());
    }
    EXPECT_EQ(nullptr, GetWindow(previous, GW_HWNDNEXT));
}

TEST_F(Form1Test, CreditWrapsInsideItsLabel) {
    start();
    const ui::Control& label = form->control(Form1::Label7);
    RECT inside{};
    GetClientRect(label.hwnd(), &inside);
    util::WindowDC dc = util::WindowDC::ofClient(label.hwnd());
    util::SelectObjectScope font(dc.get(), label.font());
    const std::string text = label.text();
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        SIZE size{};
        GetTextExtentPoint32A(dc.get(), word.c_str(), static_cast<int>(word.size()), &size);
        EXPECT_LE(size.cx, inside.right) << "\"" << word << "\" would be cut off";
    }
    RECT needed{0, 0, inside.right, 0};
    DrawTextA(dc.get(), text.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_GT(needed.bottom, 0);
    EXPECT_LE(needed.bottom, inside.bottom) << "the last lines would fall off the label";
    EXPECT_NE(std::string::npos, text.find("Utilities Project"));
    EXPECT_NE(std::string::npos, text.find("example.org"));
}

// The layout was measured for the real MS Sans Serif; a substitute font may
// be wider and says nothing about the program.
TEST_F(Form1Test, OneLineCaptionsFitTheirControls) {
    start();
    util::WindowDC dc = util::WindowDC::ofClient(form->hwnd());
    util::SelectObjectScope font(dc.get(), form->fontFor(form->spec().font));
    char face[LF_FACESIZE] = {};
    GetTextFaceA(dc.get(), sizeof face, face);
    if (lstrcmpiA(face, "MS Sans Serif") != 0)
        GTEST_SKIP() << "MS Sans Serif is not installed here; the system draws with \"" << face << "\"";
    for (const int id : {Form1::Command1, Form1::Label5, Form1::Label6}) {
        const std::string text = form->control(id).text();
        SIZE size{};
        GetTextExtentPoint32A(dc.get(), text.c_str(), static_cast<int>(text.size()), &size);
        RECT inside{};
        GetClientRect(form->control(id).hwnd(), &inside);
        // A push button draws its caption inside a raised edge and a focus rectangle.
        const int margin = id == Form1::Command1 ? 2 * (GetSystemMetrics(SM_CXEDGE) + 1) : 0;
        EXPECT_LE(size.cx, inside.right - margin) << "\"" << text << "\" would be cut off";
    }
}

// On a monitor of another DPI the window is laid out again from its table and
// keeps what it shows; the way back ends where it began.
TEST_F(Form1Test, FollowsTheDpiOfItsMonitor) {
    arrange({sz("Someone\0"sv), sz("Somewhere\0"sv), sz("Name\0"sv), sz("1.2.3\0"sv)});
    start();
    clickButton();
    const std::string shown = testing_support::windowText(form->control(Form1::Label1).hwnd());
    ASSERT_FALSE(shown.empty());
    std::vector<testing_support::TwipsRow> rows;
    for (const auto& row : kRows) rows.push_back({row.id, row.left, row.top, row.width, row.height});
    const auto before = testing_support::layoutOf(form->hwnd());
    for (const int dpi : {testing_support::kHighDpi, testing_support::harnessDpi()}) {
        testing_support::sendDpiChanged(*form, dpi);
        settle();
        testing_support::expectLaidOutAt(*form, rows, dpi);
        EXPECT_EQ(testing_support::windowText(form->control(Form1::Label1).hwnd()), shown);
        EXPECT_EQ(GetFocus(), button());
    }
    EXPECT_EQ(testing_support::layoutOf(form->hwnd()), before) << "the round trip drifted";
}

// ----------------------------------------------------------------- focus ----

TEST_F(Form1Test, ButtonHoldsTheFocusAndLabelsAreEmptyAtStart) {
    arrange({sz("Someone\0"sv), sz("Somewhere\0"sv), sz("Name\0"sv), sz("1.2.3\0"sv)});
    start();
    EXPECT_EQ(button(), GetFocus());
    EXPECT_EQ(form->hwnd(), GetForegroundWindow());
    for (const int id : kLabels) EXPECT_EQ("", textOf(id)) << id;
    EXPECT_TRUE(recorder.opens.empty()) << "nothing is read before the click";
    // Labels never take the focus, so Tab and Shift+Tab stay on the button.
    pressKey(VK_TAB);
    EXPECT_EQ(button(), GetFocus());
    click(form->control(Form1::Label1).hwnd());
    EXPECT_EQ(button(), GetFocus());
}

// ----------------------------------------------------------------- click ----

struct ClickCase {
    const char* label;
    std::array<std::optional<Stored>, 4> stored;
    std::array<const char*, 4> shown;
    // The NT key, in the order of kNtNames; empty unless a case shapes it.
    std::array<std::optional<Stored>, 8> nt{};
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.label; }

class Command1ClickTest : public Form1Test, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(Command1ClickTest, ShowsTheFourValuesAsReadNow) {
    const ClickCase& c = GetParam();
    arrange(c.stored);
    arrangeNt(c.nt);
    start();
    clickButton();
    const std::array<std::string, 4> expected = {c.shown[0], c.shown[1], c.shown[2], c.shown[3]};
    EXPECT_EQ(expected, labels());
    ASSERT_LE(4u, recorder.probes.size());
    EXPECT_EQ(std::vector<std::string>(kNames.begin(), kNames.end()),
              std::vector<std::string>(recorder.probes.begin(), recorder.probes.begin() + 4))
        << "one read per value, however it ends, before anything else";

    // The button stays as it was, and so does the rest of the window.
    EXPECT_TRUE(form->control(Form1::Command1).enabled());
    EXPECT_EQ(button(), GetFocus());
    EXPECT_EQ("Name", textOf(Form1::Label5));
    EXPECT_EQ("Organization", textOf(Form1::Label6));
    EXPECT_EQ(Form1::kCredit, textOf(Form1::Label7));
    EXPECT_EQ("ostrel", form->caption());
}

const ClickCase kClickCases[] = {
    {"TextsWithTerminators",
     {sz("Ada Lovelace\0"sv), sz("Analytical Engines Ltd\0"sv), sz("Windows 95\0"sv), sz("4.00.950\0"sv)},
     {"Ada Lovelace", "Analytical Engines Ltd", "Windows 95", "ver. 4.00.950"}},
    {"TextsWithoutTerminators",
     {sz("Ada"sv), sz("Engines"sv), sz("Windows NT"sv), sz("4.0"sv)},
     {"Ada", "Engines", "Windows NT", "ver. 4.0"}},
    {"NoVersionNumber",
     {sz("Ada\0"sv), sz("Engines\0"sv), sz("Windows 98\0"sv), std::nullopt},
     {"Ada", "Engines", "Windows 98", "ver. "}},
    {"NothingStored", {std::nullopt, std::nullopt, std::nullopt, std::nullopt}, {"", "", "", "ver. "}},
    {"EmptyTexts", {sz(""sv), sz("\0"sv), sz(""sv), sz("\0"sv)}, {"", "", "", "ver. "}},
    {"NumberUnderVersion",
     {sz("Ada\0"sv), sz("Engines\0"sv), dword(1998), sz("4.10.1998\0"sv)},
     {"Ada", "Engines", "1998", "ver. 4.10.1998"}},
    {"AllBitsSetUnderVersion", {std::nullopt, std::nullopt, dword(0xffffffffu), dword(0)}, {"", "", "-1", "ver. 0"}},
    {"NumbersEverywhere",
     {dword(0x80000000u), dword(0x7fffffffu), dword(0xfffffffeu), dword(0xffffffffu)},
     {"-2147483648", "2147483647", "-2", "ver. -1"}},
    {"OtherTypesComeBackEmpty",
     {Stored{REG_BINARY, "Ada\0"s}, Stored{REG_EXPAND_SZ, "%WINDIR%\0"s}, Stored{REG_MULTI_SZ, "a\0b\0\0"s},
      Stored{REG_QWORD, "\x01\0\0\0\0\0\0\0"s}},
     {"", "", "", "ver. "}},
    // A window text ends at its first NUL; so does the label's.
    {"EmbeddedNul",
     {sz("Ada\0Byron\0"sv), sz("\0hidden"sv), sz("Windows\0"sv), sz("4\0.0"sv)},
     {"Ada", "", "Windows", "ver. 4"}},

    // NT-family Windows keeps none of the four in the old key: the same facts
    // come from Windows NT\CurrentVersion, shaped as each system stores them.
    {"Windows11",
     {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
     {"Ada Lovelace", "", "Windows 11 Pro", "ver. 10.0.22631.4602"},
     {sz("Ada Lovelace\0"sv), sz("\0"sv), sz("Windows 10 Pro\0"sv), sz("22631\0"sv), dword(10), dword(0), sz("6.3\0"sv),
      dword(4602)}},
    {"Windows10",
     {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
     {"Bo", "Engines", "Windows 10 Home", "ver. 10.0.19045.5247"},
     {sz("Bo\0"sv), sz("Engines\0"sv), sz("Windows 10 Home\0"sv), sz("19045\0"sv), dword(10), dword(0), sz("6.3\0"sv),
      dword(5247)}},
    {"Windows11WithoutUpdateRevision",
     {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
     {"Ada", "", "Windows 11 Enterprise LTSC", "ver. 10.0.26100"},
     {sz("Ada\0"sv), std::nullopt, sz("Windows 10 Enterprise LTSC\0"sv), sz("26100\0"sv), dword(10), dword(0),
      sz("6.3\0"sv), std::nullopt}},
    // Before Windows 10 there are no version numbers, only the legacy text.
    {"Windows81",
     {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
     {"Ada", "Engines", "Windows 8.1 Pro", "ver. 6.3.9600"},
     {sz("Ada\0"sv), sz("Engines\0"sv), sz("Windows 8.1 Pro\0"sv), sz("9600\0"sv), std::nullopt, std::nullopt,
      sz("6.3\0"sv), std::nullopt}},
    // Wine's own prefix: an empty owner and organisation in the old key.
    {"WineDefault",
     {sz("\0"sv), sz("\0"sv), std::nullopt, std::nullopt},
     {"", "", "Microsoft Windows 7", "ver. 6.1.7601"},
     {sz("\0"sv), sz("\0"sv), sz("Microsoft Windows 7\0"sv), sz("7601\0"sv), std::nullopt, std::nullopt, sz("6.1\0"sv),
      std::nullopt}},
    // A value of a type Windows never stores it as counts as missing: a text
    // where a number belongs, a number or a list where a text does.
    {"NtTextWhereANumberBelongs",
     {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
     {"Ada", "", "Windows 11 Pro", "ver. 6.3.22631"},
     {sz("Ada\0"sv), std::nullopt, sz("Windows 10 Pro\0"sv), sz("22631\0"sv), sz("10\0"sv), dword(0), sz("6.3\0"sv),
      sz("4602\0"sv)}},
    {"NtNumberOrListWhereATextBelongs",
     {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
     {"", "", "", "ver. 10.0.4602"},
     {dword(7), Stored{REG_MULTI_SZ, "Engines\0Ltd\0\0"s}, Stored{REG_MULTI_SZ, "Windows 10 Pro\0\0"s}, dword(22631),
      dword(10), dword(0), dword(63), dword(4602)}},
    // One fact in the old key is a Windows 95-shaped registry: it alone counts.
    {"OldKeyWinsWithOneValue",
     {std::nullopt, std::nullopt, sz("Windows 98\0"sv), std::nullopt},
     {"", "", "Windows 98", "ver. "},
     {sz("Ada\0"sv), sz("Engines\0"sv), sz("Windows 10 Pro\0"sv), sz("22631\0"sv), dword(10), dword(0), sz("6.3\0"sv),
      dword(4602)}},
};

INSTANTIATE_TEST_SUITE_P(Values, Command1ClickTest, ::testing::ValuesIn(kClickCases),
                         [](const auto& param) { return std::string(param.param.label); });

TEST_F(Form1Test, EachClickOpensAndClosesTheKeyOncePerValue) {
    arrange({sz("Ada\0"sv), std::nullopt, dword(7), sz("4.0\0"sv)});
    start();
    clickButton();
    ASSERT_EQ(4u, recorder.opens.size());
    for (const auto& open : recorder.opens) {
        EXPECT_EQ(HKEY_LOCAL_MACHINE, open.root);
        EXPECT_EQ("SOFTWARE\\Microsoft\\Windows\\CurrentVersion", open.path);
        EXPECT_EQ(0u, open.options);
        EXPECT_EQ(static_cast<REGSAM>(KEY_QUERY_VALUE), open.access) << "reading asks for read rights only";
        EXPECT_EQ(nullptr, open.handleOnEntry);
        EXPECT_EQ(ERROR_SUCCESS, open.status);
    }
    EXPECT_EQ(std::vector<std::string>(kNames.begin(), kNames.end()), recorder.probes);
    ASSERT_EQ(4u, recorder.closes.size());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(recorder.opens[i].result, recorder.closes[i]) << i;
}

TEST_F(Form1Test, NtKeyIsOpenedOnceToReadInThe64BitView) {
    arrange({std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    arrangeNt({sz("Ada\0"sv), std::nullopt, sz("Windows 10 Pro\0"sv), sz("22631\0"sv)});
    recorder.standardUser = true;
    start();
    clickButton();
    ASSERT_EQ(5u, recorder.opens.size());
    const auto& open = recorder.opens[4];
    EXPECT_EQ(HKEY_LOCAL_MACHINE, open.root);
    EXPECT_EQ("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", open.path);
    EXPECT_EQ(static_cast<REGSAM>(KEY_QUERY_VALUE | KEY_WOW64_64KEY), open.access);
    EXPECT_EQ(ERROR_SUCCESS, open.status);
    ASSERT_EQ(5u, recorder.closes.size());
    EXPECT_EQ(open.result, recorder.closes[4]);
    EXPECT_EQ((std::array<std::string, 4>{"Ada", "", "Windows 11 Pro", "ver. 22631"}), labels());
}

// A fact wider than its label is cut where it says so, and shows whole as the
// label's tooltip; one that fits has neither.
namespace {
// The tooltip this thread shows now, if any.
HWND visibleTooltip() {
    HWND visible = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM lp) {
            char cls[32] = {};
            GetClassNameA(w, cls, sizeof cls);
            if (lstrcmpiA(cls, TOOLTIPS_CLASSA) == 0 && IsWindowVisible(w)) *reinterpret_cast<HWND*>(lp) = w;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&visible));
    return visible;
}
}  // namespace

TEST_F(Form1Test, AFactTooWideForItsLabelEndsInAnEllipsisAndShowsWholeAsItsTooltip) {
    arrange({std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    arrangeNt({sz("Ada\0"sv), std::nullopt, sz("Windows 10 Enterprise LTSC\0"sv), sz("26100\0"sv), dword(10), dword(0),
               std::nullopt, dword(2605)});
    start();
    clickButton();
    const ui::Control& name = form->control(Form1::Label3);
    ASSERT_EQ("Windows 11 Enterprise LTSC", name.text());
    const std::string shown = name.shownText();
    ASSERT_GT(shown.size(), 3u);
    EXPECT_EQ("...", shown.substr(shown.size() - 3));
    EXPECT_EQ(0u, name.text().find(shown.substr(0, shown.size() - 3))) << shown;
    EXPECT_EQ(name.text(), name.tooltipText());
    {
        util::WindowDC dc = util::WindowDC::ofClient(name.hwnd());
        util::SelectObjectScope font(dc.get(), name.font());
        SIZE size{};
        GetTextExtentPoint32A(dc.get(), shown.c_str(), static_cast<int>(shown.size()), &size);
        RECT inside{};
        GetClientRect(name.hwnd(), &inside);
        EXPECT_LE(size.cx, inside.right) << "the shortened text fits";
    }
    const ui::Control& owner = form->control(Form1::Label1);
    EXPECT_EQ("Ada", owner.shownText());
    EXPECT_EQ("", owner.tooltipText());

    // The pointer resting on the label brings the tooltip up.
    RECT over{};
    GetWindowRect(name.hwnd(), &over);
    testing_support::moveCursor((over.left + over.right) / 2, (over.top + over.bottom) / 2);
    EXPECT_TRUE(testing_support::pumpUntil([] { return visibleTooltip() != nullptr; }, 5000)) << "no tooltip on hover";
    testing_support::moveCursor(0, 0);

    // A text that fits again takes the tooltip away; at another DPI the cut
    // follows the label's new size.
    arrangeNt({sz("Ada\0"sv), std::nullopt, sz("Windows 10 Pro\0"sv), sz("22631\0"sv)});
    clickButton();
    EXPECT_EQ("Windows 11 Pro", name.shownText());
    EXPECT_EQ("", name.tooltipText());
    arrangeNt({sz("Ada\0"sv), std::nullopt, sz("Windows 10 Enterprise LTSC\0"sv), sz("26100\0"sv)});
    clickButton();
    testing_support::sendDpiChanged(*form, testing_support::kHighDpi);
    settle();
    EXPECT_NE(name.text(), name.shownText());
    EXPECT_EQ(name.text(), name.tooltipText());
    testing_support::sendDpiChanged(*form, testing_support::harnessDpi());
    settle();
}

// A fact far too long for its label (4,096 characters) shows whole in the
// tooltip, wrapped within the label's monitor rather than one line the screen
// cuts off.
TEST_F(Form1Test, ALongFactsTooltipWrapsWithinTheLabelsMonitor) {
    std::string longText;
    for (int i = 0; longText.size() < 4096; ++i) longText += "word" + std::to_string(i % 10) + ' ';
    longText.resize(4096);
    arrange({std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    arrangeNt({sz(longText + '\0'), std::nullopt, sz("Windows 10 Pro\0"sv), sz("22631\0"sv)});
    start();
    clickButton();
    const ui::Control& owner = form->control(Form1::Label1);
    ASSERT_EQ(owner.text(), longText);

    RECT over{};
    GetWindowRect(owner.hwnd(), &over);
    testing_support::moveCursor((over.left + over.right) / 2, (over.top + over.bottom) / 2);
    // Shown, and placed: the tooltip may be visible a moment before it has
    // its size.
    RECT r{};
    const bool shown = testing_support::pumpUntil(
        [&r] {
            const HWND tip = visibleTooltip();
            return tip && GetWindowRect(tip, &r) && !IsRectEmpty(&r);
        },
        5000);
    const HWND tip = visibleTooltip();
    testing_support::moveCursor(0, 0);
    ASSERT_TRUE(shown) << "no tooltip on hover";
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromWindow(owner.hwnd(), MONITOR_DEFAULTTONEAREST), &monitor);
    EXPECT_LE(r.right - r.left, monitor.rcMonitor.right - monitor.rcMonitor.left);
    EXPECT_GE(r.left, monitor.rcMonitor.left);
    EXPECT_LE(r.right, monitor.rcMonitor.right);
    // Wrapped: many lines of the label's font, not one.
    TEXTMETRICA tm{};
    {
        util::WindowDC dc = util::WindowDC::ofClient(tip);
        util::SelectObjectScope font(dc.get(), reinterpret_cast<HFONT>(SendMessageA(tip, WM_GETFONT, 0, 0)));
        GetTextMetricsA(dc.get(), &tm);
    }
    EXPECT_GT(r.bottom - r.top, 3 * tm.tmHeight) << "one line, cut off by the screen";
}

TEST_F(Form1Test, SecondClickReplacesTheLabels) {
    arrange({sz("Ada Lovelace\0"sv), sz("Engines\0"sv), sz("Windows 95\0"sv), sz("4.00.950\0"sv)});
    start();
    clickButton();
    const auto first = labels();
    clickButton();
    EXPECT_EQ(first, labels()) << "the same values give the same texts";

    // Shorter, missing and changed values: nothing of the earlier texts stays.
    arrange({sz("Bo\0"sv), std::nullopt, dword(98), sz("4\0"sv)});
    clickButton();
    EXPECT_EQ((std::array<std::string, 4>{"Bo", "", "98", "ver. 4"}), labels());
    EXPECT_EQ(12u, recorder.opens.size());
}

TEST_F(Form1Test, SpaceBarOnTheFocusedButtonClicksIt) {
    arrange({sz("Ada\0"sv), sz("Engines\0"sv), sz("Windows 95\0"sv), sz("4.00.950\0"sv)});
    start();
    ASSERT_EQ(button(), GetFocus());
    pressKey(VK_SPACE);
    EXPECT_EQ((std::array<std::string, 4>{"Ada", "Engines", "Windows 95", "ver. 4.00.950"}), labels());
}

TEST_F(Form1Test, KeyThatCannotBeOpenedEmptiesEveryLabel) {
    arrange({sz("Ada\0"sv), sz("Engines\0"sv), sz("Windows 95\0"sv), sz("4.00.950\0"sv)});
    start();
    clickButton();
    ASSERT_EQ("Ada", textOf(Form1::Label1));

    // The registry itself would refuse a user without read rights; Wine's
    // administrator never is, so the refusal comes from the seam.
    recorder.opens.clear();
    recorder.probes.clear();
    recorder.closes.clear();
    recorder.refuseOpen = ERROR_ACCESS_DENIED;
    clickButton();
    EXPECT_EQ((std::array<std::string, 4>{"", "", "", "ver. "}), labels());
    EXPECT_EQ(5u, recorder.opens.size()) << "the four values, then the NT key, all refused";
    for (const auto& open : recorder.opens) EXPECT_EQ(nullptr, open.result);
    EXPECT_TRUE(recorder.closes.empty()) << "no handle to close";
    EXPECT_TRUE(form->control(Form1::Command1).enabled());
}

TEST_F(Form1Test, AStandardUserSeesEveryValue) {
    arrange({sz("Ada\0"sv), sz("Engines\0"sv), sz("Windows 95\0"sv), sz("4.00.950\0"sv)});
    recorder.standardUser = true;
    start();
    clickButton();
    EXPECT_EQ((std::array<std::string, 4>{"Ada", "Engines", "Windows 95", "ver. 4.00.950"}), labels());
}

}  // namespace

// ------------------------------------------------------- screen reader ----

TEST_F(Form1Test, AScreenReaderReadsEachValueUnderItsHeadingAndHearsItChange) {
    arrange({sz("Ada\0"sv), sz("Engines\0"sv), sz("Windows 95\0"sv), sz("4.00.950\0"sv)});
    start();
    const struct {
        int id;
        long role;
        const char* name;
        const char* value;  // after the click; null: the label has none
    } rows[] = {
        {Form1::Label1, ROLE_SYSTEM_STATICTEXT, "Name", "Ada"},
        {Form1::Label2, ROLE_SYSTEM_STATICTEXT, "Organization", "Engines"},
        {Form1::Label3, ROLE_SYSTEM_STATICTEXT, "Version", "Windows 95"},
        {Form1::Label4, ROLE_SYSTEM_STATICTEXT, "Version number", "ver. 4.00.950"},
        {Form1::Command1, ROLE_SYSTEM_PUSHBUTTON, "Get the infos from the system registry !", nullptr},
        {Form1::Label5, ROLE_SYSTEM_STATICTEXT, "Name", nullptr},
        {Form1::Label6, ROLE_SYSTEM_STATICTEXT, "Organization", nullptr},
        {Form1::Label7, ROLE_SYSTEM_STATICTEXT, Form1::kCredit, nullptr},
    };
    std::vector<std::unique_ptr<testing_support::WinEventRecorder>> events;
    for (int id : {Form1::Label1, Form1::Label2, Form1::Label3, Form1::Label4})
        events.push_back(std::make_unique<testing_support::WinEventRecorder>(form->control(id).hwnd()));
    const auto before = testing_support::readAccessible(form->control(Form1::Label1).hwnd());
    EXPECT_TRUE(before.hasValue);
    EXPECT_EQ("", before.value) << "nothing read yet";
    pressKey(VK_SPACE);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        const auto read = testing_support::readAccessible(form->control(row.id).hwnd());
        ASSERT_TRUE(read.found);
        EXPECT_EQ(testing_support::roleName(row.role), testing_support::roleName(read.role));
        EXPECT_EQ(row.name, read.name);
        EXPECT_EQ(row.value != nullptr, read.hasValue);
        if (row.value) {
            EXPECT_EQ(row.value, read.value);
        }
    }
    // The results no longer change silently: each value tells of its new text.
    for (auto& e : events) EXPECT_EQ(1, e->count(EVENT_OBJECT_VALUECHANGE));
}
