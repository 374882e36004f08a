// Failures are never silent: a start that fails shows one message box and
// ends with exit code 1, a handler that throws is told to the user once, an
// exception nothing catches is shown before the end, and a font the system
// will not make falls back to its own. Real windows under Wine; the message
// boxes and the end of the process are recorded instead.
#include "effects.h"
#include "test_support.h"
#include "ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using testing_support::click;
using testing_support::pressKey;
using testing_support::settle;

namespace {

struct Box {
    HWND owner;
    std::string text, caption;
    UINT type;
};

class Failures : public ::testing::Test {
protected:
    void SetUp() override {
        auto& t = effects::current();
        t.messageBox = [this](HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
            boxes.push_back({owner, text ? text : "<null>", caption ? caption : "<null>", type});
            if (whileBoxOpen) whileBoxOpen();
            return IDOK;
        };
        t.exitProcess = [this](UINT code) { exits.push_back(code); };
        previousReporter = ui::setFailureReporter([](const char* what) { reported().emplace_back(what); });
        reported().clear();
    }
    void TearDown() override { ui::setFailureReporter(previousReporter); }

    static std::vector<std::string>& reported() {
        static std::vector<std::string> r;
        return r;
    }

    effects::Override seam;
    std::vector<Box> boxes;
    std::vector<UINT> exits;
    std::function<void()> whileBoxOpen;
    ui::FailureReporter previousReporter = nullptr;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

enum { kButton = 100, kOther, kLabel };

// clang-format off
const ui::ControlSpec kControls[] = {
    {.kind = ui::Kind::CommandButton, .id = kButton, .caption = "Go", .left = 120, .top = 120, .width = 1200,
     .height = 375, .tabIndex = 0},
    {.kind = ui::Kind::CommandButton, .id = kOther, .caption = "Other", .left = 120, .top = 600, .width = 1200,
     .height = 375, .tabIndex = 1},
    {.kind = ui::Kind::Label, .id = kLabel, .caption = "A label", .left = 1500, .top = 120, .width = 1500,
     .height = 255, .tabIndex = 2},
};
// clang-format on

ui::FormSpec spec(const char* caption) {
    return ui::FormSpec{.caption = caption,
                        .clientWidth = 3600,
                        .clientHeight = 1500,
                        .keyPreview = true,
                        .placement = ui::Placement::At,
                        .left = 900,
                        .top = 900};
}

}  // namespace

TEST_F(Failures, AStartThatCannotMakeItsWindowShowsOneBoxAndEndsWithCodeOne) {
    HWND gone = CreateWindowExA(0, "STATIC", "gone", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(gone, nullptr);
    DestroyWindow(gone);
    const struct {
        const char* what;
        int menuResource;
        HWND owner;
        const char* says;
    } rows[] = {
        {"an owner that is gone", 0, gone, "The window \"Doomed\" could not be created (CreateWindowExA: "},
        {"a menu the program does not have", 4321, nullptr,
         "The menu of the window \"Doomed\" could not be created (LoadMenuA: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        boxes.clear();
        exits.clear();
        ui::FormSpec s = spec("Doomed");
        s.menuResource = row.menuResource;
        ui::Form form{s};
        bool started = false;
        // A start that went on into the loop would wait there for good.
        const int code = ui::runProgram("Test program", [&] {
            form.create(kControls, row.owner);
            started = true;
        });
        EXPECT_EQ(code, 1);
        EXPECT_FALSE(started);
        EXPECT_FALSE(form.created());
        EXPECT_EQ(exits, std::vector<UINT>{1});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].owner, nullptr);
        EXPECT_EQ(boxes[0].caption, "Test program");
        EXPECT_TRUE(boxes[0].type & MB_ICONERROR);
        EXPECT_TRUE(contains(boxes[0].text, row.says)) << boxes[0].text;
        EXPECT_TRUE(contains(boxes[0].text, "[error ")) << "the system's error, by number too: " << boxes[0].text;
        EXPECT_TRUE(contains(boxes[0].text, "cannot start")) << boxes[0].text;
        EXPECT_TRUE(reported().empty()) << "no handler failed";
    }
}

TEST_F(Failures, AStartThatSucceedsRunsTheLoopToItsExitCode) {
    ui::Form form{spec("Fine")};
    const int code = ui::runProgram("Test program", [&] {
        form.create(kControls);
        PostQuitMessage(5);
    });
    EXPECT_EQ(code, 5);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(exits.empty());
}

TEST(SystemErrorText, IsOneLineWithItsNumberOrTheNumberAlone) {
    const std::string known = ui::systemErrorText(ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_TRUE(contains(known, "[error 1400]")) << known;
    EXPECT_GT(known.size(), std::string("[error 1400]").size()) << "the system's own words come first";
    EXPECT_EQ(known.find_first_of("\r\n"), std::string::npos) << known;
    EXPECT_EQ(ui::systemErrorText(0x2EEEEEEE), "error 787410670");
}

// A handler that throws after start: the program lives on, the debugger and
// the test's reporter hear of it, and the user is told in a box owned by the
// window, once for the same failure, and never in a second box while the
// first is open.
TEST_F(Failures, AHandlerThatThrowsIsToldToTheUserOnceInABoxOwnedByItsWindow) {
    ui::Form form{spec("Handler window")};
    form.create(kControls);
    form.show();
    settle();
    int throws = 0;
    form.control(kButton).onClick = [&] {
        ++throws;
        throw std::runtime_error("the button's own failure");
    };
    form.control(kOther).onClick = [&] { throw std::runtime_error("another failure"); };
    // While the first box is open, its loop runs a handler that fails too.
    whileBoxOpen = [&] {
        whileBoxOpen = nullptr;
        click(form.control(kOther).hwnd());
    };
    click(form.control(kButton).hwnd());
    ASSERT_EQ(reported().size(), 2u) << "both reach the debugger";
    ASSERT_EQ(boxes.size(), 1u) << "no second box while the first is open";
    EXPECT_EQ(boxes[0].owner, form.hwnd()) << "owned by the window, not by the button";
    EXPECT_TRUE(contains(boxes[0].text, "the button's own failure")) << boxes[0].text;
    EXPECT_TRUE(contains(boxes[0].text, "carries on")) << boxes[0].text;

    // The same failure again (a timer's every tick): no new box.
    click(form.control(kButton).hwnd());
    click(form.control(kButton).hwnd());
    EXPECT_EQ(throws, 3);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(reported().size(), 4u);
    // The failure that came while the box was open has not been told yet.
    click(form.control(kOther).hwnd());
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(contains(boxes[1].text, "another failure")) << boxes[1].text;
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(IsWindow(form.hwnd()));
}

// Key preview runs outside any window procedure, in the message loop itself.
TEST_F(Failures, AKeyPreviewHandlerThatThrowsIsReportedAndTheLoopGoesOn) {
    testing_support::HookedForm form{spec("Preview window")};
    form.create(kControls);
    form.show();
    settle();
    form.keyUpHook = [](int key) -> int {
        if (key == VK_F7) throw std::runtime_error("key preview failed");
        return key;
    };
    int clicks = 0;
    form.control(kOther).onClick = [&] { ++clicks; };
    form.control(kButton).setFocus();
    pressKey(VK_F7);
    click(form.control(kOther).hwnd());
    ASSERT_EQ(reported().size(), 1u);
    EXPECT_TRUE(contains(reported()[0], "key preview failed")) << reported()[0];
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, form.hwnd());
    EXPECT_EQ(clicks, 1) << "the loop goes on";
}

TEST_F(Failures, AnExceptionNothingCatchesIsShownBeforeTheEnd) {
    ui::setProgramTitle("Test program");
    try {
        throw std::runtime_error("nobody caught this");
    } catch (...) {
        ui::reportUncaught();
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Test program");
    EXPECT_TRUE(contains(boxes[0].text, "nobody caught this")) << boxes[0].text;
    EXPECT_TRUE(contains(boxes[0].text, "must end")) << boxes[0].text;
    EXPECT_TRUE(boxes[0].type & MB_ICONERROR);
    EXPECT_TRUE(exits.empty()) << "the end itself is the runtime's";
}

// ------------------------------------------------------------- fallback ----

namespace {
std::vector<std::string>& fallbacks() {
    static std::vector<std::string> f;
    return f;
}

// Takes every GDI handle the process may still have, so that the next font
// cannot be made; gives them back when it goes.
class GdiExhausted {
public:
    GdiExhausted() {
        for (int i = 0; i < 200000; ++i) {
            HBRUSH b = CreateSolidBrush(RGB(i & 0xFF, 1, 2));
            if (!b) {
                exhausted_ = true;
                break;
            }
            held_.push_back(b);
        }
    }
    ~GdiExhausted() { release(); }
    void release() {
        for (HBRUSH b : held_) DeleteObject(b);
        held_.clear();
    }
    bool exhausted() const { return exhausted_; }

private:
    std::vector<HBRUSH> held_;
    bool exhausted_ = false;
};
}  // namespace

TEST_F(Failures, AFontTheSystemWillNotMakeFallsBackToItsOwnAndSaysSo) {
    ui::Form form{spec("Font window")};
    form.create(kControls);
    form.show();
    settle();
    const auto previous = ui::setFallbackListener([](const char* s) { fallbacks().emplace_back(s); });
    fallbacks().clear();
    const int base = form.dpi(), other = base == 96 ? 144 : 96;
    {
        GdiExhausted gdi;
        if (!gdi.exhausted()) {
            ui::setFallbackListener(previous);
            GTEST_SKIP() << "the GDI handles did not run out";
        }
        // A new DPI needs new fonts.
        testing_support::sendDpiChanged(form, other);
        gdi.release();
    }
    ui::setFallbackListener(previous);
    settle();
    const HFONT stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    EXPECT_EQ(form.dpi(), other);
    for (int id : {kButton, kOther, kLabel}) EXPECT_EQ(form.control(id).font(), stock) << id;
    const auto said = std::find_if(fallbacks().begin(), fallbacks().end(), [](const std::string& f) {
        return contains(f, "The font \"MS Sans Serif\" could not be created (CreateFontA: ");
    });
    ASSERT_NE(said, fallbacks().end()) << "the debugger's output names the font and the call";
    EXPECT_TRUE(contains(*said, "; the system's GUI font is used instead.")) << *said;
    EXPECT_TRUE(boxes.empty()) << "a fallback is no failure for the user";
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(reported().empty());

    // The next layout makes the fonts again.
    testing_support::sendDpiChanged(form, base);
    settle();
    for (int id : {kButton, kOther, kLabel}) EXPECT_NE(form.control(id).font(), stock) << id;
}

// A picture the program does not have: the window opens without it and the
// debugger's output says so.
TEST_F(Failures, APictureThatCannotBeLoadedLeavesTheWindowWithoutItAndSaysSo) {
    const auto previous = ui::setFallbackListener([](const char* s) { fallbacks().emplace_back(s); });
    fallbacks().clear();
    ui::FormSpec s = spec("No picture");
    s.iconResource = 4322;
    ui::Form form{s};
    const int code = ui::runProgram("Test program", [&] {
        form.create(kControls);
        PostQuitMessage(0);
    });
    ui::setFallbackListener(previous);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(form.created());
    EXPECT_EQ(SendMessageA(form.hwnd(), WM_GETICON, ICON_BIG, 0), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(exits.empty());
    const auto said = std::find_if(fallbacks().begin(), fallbacks().end(), [](const std::string& f) {
        return contains(f, "The picture \"4322\" could not be created (LoadImageA: ");
    });
    ASSERT_NE(said, fallbacks().end()) << (fallbacks().empty() ? std::string("nothing said") : fallbacks()[0]);
    EXPECT_TRUE(contains(*said, "; the window goes without it.")) << *said;
}

// --------------------------------------------------- the end, for real ----

namespace {
struct BoxFound {
    DWORD process;
    HWND box;
};
BOOL CALLBACK findBox(HWND w, LPARAM data) {
    auto* f = reinterpret_cast<BoxFound*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    char cls[16] = {};
    GetClassNameA(w, cls, sizeof cls);
    if (pid == f->process && lstrcmpA(cls, "#32770") == 0 && IsWindowVisible(w)) {
        f->box = w;
        return FALSE;
    }
    return TRUE;
}
std::string textOf(HWND w) {
    char buf[1024] = {};
    DWORD_PTR got = 0;
    SendMessageTimeoutA(w, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 5000, &got);
    return buf;
}
}  // namespace

// A program of the layer whose exception nothing catches shows its message
// in a box before it ends (the runtime's exit code 3), not a bare abort.
TEST(UncaughtException, IsShownInABoxBeforeTheProgramEnds) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof self);
    std::string path = self;
    path.resize(path.find_last_of("\\/") + 1);
    path += "uncaught.exe";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::string command = "\"" + path + "\"";
    ASSERT_TRUE(CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        << path;
    util::UniqueKernelHandle process(pi.hProcess), thread(pi.hThread);
    BoxFound found{pi.dwProcessId, nullptr};
    testing_support::pumpUntil(
        [&] {
            EnumWindows(findBox, reinterpret_cast<LPARAM>(&found));
            return found.box != nullptr || WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0;
        },
        30000);
    ASSERT_NE(found.box, nullptr) << "no box before the end";
    EXPECT_EQ(textOf(found.box), "Uncaught test");
    const std::string text = textOf(GetDlgItem(found.box, 0xFFFF));
    EXPECT_TRUE(contains(text, "the uncaught test's own failure")) << text;
    EXPECT_TRUE(contains(text, "must end")) << text;
    PostMessageA(found.box, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0) << "the program did not end";
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 3u);
}
