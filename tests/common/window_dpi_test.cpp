// A window's DPI state without a window: which messages it answers, when it
// lays the window out again, at which DPI and with which frame. The window is
// a stand-in that records what it is asked; the real windows' side is in the
// layout tests of every program.
#include "window_dpi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using ui::kDpiChanged;
using ui::kGetDpiScaledSize;

namespace {

HMONITOR monitorNo(std::intptr_t n) { return reinterpret_cast<HMONITOR>(n); }

// Frames are twice as wide as high and as many pixels high as the DPI, so a
// recorded size tells the DPI it was taken at.
class StandIn : public ui::DpiWindow {
public:
    SIZE frameSizeAt(int dpi) const override { return SIZE{2 * dpi, dpi}; }
    void setFrame(SIZE size, const POINT* at) override {
        std::string call = "frame " + std::to_string(size.cx) + "x" + std::to_string(size.cy);
        if (at) call += " at " + std::to_string(at->x) + "," + std::to_string(at->y);
        calls.push_back(call);
        // Like SetWindowPos: the window may land elsewhere, and it hears of
        // its new place before the call returns.
        if (onSetFrame) onSetFrame();
    }
    void layOutInside() override { calls.push_back("inside at " + std::to_string(state.dpi())); }
    void dpiChangeDone() override { calls.push_back("done at " + std::to_string(state.dpi())); }
    bool minimisedOrMaximised() const override { return minMax; }
    bool hasContents() const override { return contents; }
    HMONITOR currentMonitor() const override { return monitor; }
    int systemDpiOfWindow() const override { return systemDpi; }

    std::optional<LRESULT> positionChanged() { return state.handle(WM_WINDOWPOSCHANGED, 0, 0); }

    bool minMax = false;
    bool contents = true;
    HMONITOR monitor = monitorNo(1);
    int systemDpi = 96;
    std::function<void()> onSetFrame;
    std::vector<std::string> calls;
    ui::WindowDpi state{*this};
};

using Calls = std::vector<std::string>;

// A window made at 96 dpi on monitor 1, which is at 96 dpi too.
void made(StandIn& w) {
    w.state.begin(96);
    w.state.created();
    w.calls.clear();
}

}  // namespace

TEST(WindowDpi, TakesItsMonitorsDpiOnceMade) {
    struct Row {
        int systemDpi;
        int dpiAfter;
        Calls calls;
    };
    const Row rows[] = {
        {96, 96, {}},
        {120, 120, {"frame 240x120"}},
        {144, 144, {"frame 288x144"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.systemDpi);
        StandIn w;
        w.systemDpi = row.systemDpi;
        w.state.begin(96);
        EXPECT_EQ(w.state.dpi(), 96);
        w.state.created();
        EXPECT_EQ(w.state.dpi(), row.dpiAfter);
        EXPECT_EQ(w.calls, row.calls);
    }
}

// The size the window will have at a DPI, asked before the system moves it.
TEST(WindowDpi, AnswersTheScaledSizeForPlausibleDpisOnly) {
    struct Row {
        WPARAM wp;
        bool withSize;
        LRESULT result;
        SIZE size;  // what the answer leaves in the caller's SIZE
    };
    const SIZE untouched{-1, -1};
    const Row rows[] = {
        {120, true, TRUE, {240, 120}},  {MAKEWPARAM(144, 144), true, TRUE, {288, 144}},
        {48, true, TRUE, {96, 48}},     {960, true, TRUE, {1920, 960}},
        {47, true, FALSE, untouched},   {961, true, FALSE, untouched},
        {0, true, FALSE, untouched},    {65535, true, FALSE, untouched},
        {120, false, FALSE, untouched},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "wp " << row.wp << (row.withSize ? "" : ", no SIZE"));
        StandIn w;
        made(w);
        SIZE size = untouched;
        const auto answer =
            w.state.handle(kGetDpiScaledSize, row.wp, row.withSize ? reinterpret_cast<LPARAM>(&size) : 0);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, row.result);
        EXPECT_EQ(size.cx, row.size.cx);
        EXPECT_EQ(size.cy, row.size.cy);
        EXPECT_EQ(w.state.dpi(), 96) << "asking changes nothing";
        EXPECT_TRUE(w.calls.empty());
    }
}

TEST(WindowDpi, ANewDpiLaysTheWindowOutAgain) {
    struct Row {
        const char* name;
        WPARAM wp;
        bool suggested;  // a suggested rectangle comes with the message
        bool minMax;
        int dpiAfter;
        Calls calls;
    };
    const Row rows[] = {
        {"to the suggested corner",
         MAKEWPARAM(120, 120),
         true,
         false,
         120,
         {"frame 240x120 at 10,20", "inside at 120", "done at 120"}},
        {"in place without a suggestion", 144, false, false, 144, {"frame 288x144", "inside at 144", "done at 144"}},
        {"back to the same DPI", 96, true, false, 96, {"frame 192x96 at 10,20", "inside at 96", "done at 96"}},
        {"minimised or maximised: the frame waits", 144, true, true, 144, {"inside at 144", "done at 144"}},
        {"no DPI: ignored", 0, true, false, 96, {}},
        {"too small: ignored", 47, true, false, 96, {}},
        {"too large: ignored", MAKEWPARAM(961, 961), true, false, 96, {}},
        {"a stray 65535: ignored", 65535, false, false, 96, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandIn w;
        made(w);
        w.minMax = row.minMax;
        RECT suggested{10, 20, 500, 400};
        const LPARAM lp = row.suggested ? reinterpret_cast<LPARAM>(&suggested) : 0;
        const auto answer = w.state.handle(kDpiChanged, row.wp, lp);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, 0);
        EXPECT_EQ(w.state.dpi(), row.dpiAfter);
        EXPECT_EQ(w.calls, row.calls);
    }
}

TEST(WindowDpi, OtherMessagesAreNotItsToAnswer) {
    StandIn w;
    made(w);
    for (const UINT msg : {UINT{WM_WINDOWPOSCHANGED}, UINT{WM_SIZE}, UINT{WM_MOVE}, UINT{WM_DISPLAYCHANGE}}) {
        SCOPED_TRACE(msg);
        EXPECT_FALSE(w.state.handle(msg, 144, 0).has_value());
    }
    EXPECT_TRUE(w.calls.empty());
    EXPECT_EQ(w.state.dpi(), 96);
}

// A frame left at the old size while minimised or maximised takes the new
// DPI's size on the first restore, once.
TEST(WindowDpi, AStaleFrameTakesItsSizeWhenRestored) {
    StandIn w;
    made(w);
    w.minMax = true;
    w.state.handle(kDpiChanged, 144, 0);
    w.calls.clear();
    w.positionChanged();
    EXPECT_TRUE(w.calls.empty()) << "still minimised or maximised";
    w.minMax = false;
    w.positionChanged();
    EXPECT_EQ(w.calls, Calls{"frame 288x144"});
    w.positionChanged();
    EXPECT_EQ(w.calls, Calls{"frame 288x144"}) << "once";
    // A change while the window is normal leaves no stale frame behind.
    w.state.handle(kDpiChanged, 120, 0);
    w.calls.clear();
    w.positionChanged();
    EXPECT_TRUE(w.calls.empty());
}

// A move the system made without WM_DPICHANGED is caught when the window hears of its new place.
TEST(WindowDpi, AMoveToAMonitorOfAnotherDpiIsCaught) {
    struct Row {
        const char* name;
        bool otherMonitor;
        int systemDpi;
        bool contents;
        int dpiAfter;
        Calls calls;
    };
    const Row rows[] = {
        {"another monitor, another DPI", true, 144, true, 144, {"frame 288x144", "inside at 144", "done at 144"}},
        {"another monitor, the same DPI", true, 96, true, 96, {}},
        {"the same monitor", false, 144, true, 96, {}},
        {"no controls yet", true, 144, false, 96, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StandIn w;
        made(w);
        if (row.otherMonitor) w.monitor = monitorNo(2);
        w.systemDpi = row.systemDpi;
        w.contents = row.contents;
        EXPECT_FALSE(w.positionChanged().has_value()) << "passed on";
        EXPECT_EQ(w.state.dpi(), row.dpiAfter);
        EXPECT_EQ(w.calls, row.calls);
    }
}

// The monitor is remembered: only a change of monitor is looked at, and a
// monitor already seen (at the same DPI) is not looked at again.
TEST(WindowDpi, RemembersTheMonitorItIsOn) {
    StandIn w;
    made(w);
    w.monitor = monitorNo(2);
    w.positionChanged();  // the same DPI there: nothing to do
    w.systemDpi = 144;
    w.positionChanged();
    EXPECT_TRUE(w.calls.empty()) << "monitor 2 was seen already";

    // After WM_DPICHANGED the state knows where the change left the window.
    StandIn v;
    made(v);
    v.onSetFrame = [&] { v.monitor = monitorNo(3); };
    v.state.handle(kDpiChanged, 120, 0);
    v.calls.clear();
    v.systemDpi = 144;  // whatever the system says now, monitor 3 is known
    v.positionChanged();
    EXPECT_TRUE(v.calls.empty());
    EXPECT_EQ(v.state.dpi(), 120);
}

// The window hears of its new frame while the state is still changing it:
// that is no move of its own to follow.
TEST(WindowDpi, ItsOwnFrameChangeIsNotTakenForAMove) {
    StandIn w;
    made(w);
    int heard = 0;
    w.onSetFrame = [&] {
        // The frame lands on a monitor that the system says is at 144.
        w.monitor = monitorNo(2);
        w.systemDpi = 144;
        ++heard;
        EXPECT_FALSE(w.positionChanged().has_value());
    };
    w.state.handle(kDpiChanged, 120, 0);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(w.calls, (Calls{"frame 240x120", "inside at 120", "done at 120"}));
    EXPECT_EQ(w.state.dpi(), 120);
}
