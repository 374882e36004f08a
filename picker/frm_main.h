// The colour picker's main window.
#pragma once

#include "frm_about.h"
#include "loupe.h"
#include "screen_area.h"
#include "pick_anywhere.h"
#include "recent_colours.h"
#include "settings.h"
#include "ui.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace picker {

class FrmMain : public ui::Form {
public:
    enum Id {
        Text1 = 100,
        Picture1,
        Check1,
        optStyle0,  // optStyle(0) .. optStyle(5)
        Command1 = optStyle0 + 6,
        Check2,
        Command2_0,
        Command3,
        cmdExit,
    };
    static constexpr UINT kSamplingTimer = 1;
    static constexpr const char* kSection = "Options";

    // The settings live under the given application name (the executable's
    // own name in the shipped program).
    explicit FrmMain(std::string application = applicationName());

    // Creates the window and runs start-up; the window is shown afterwards.
    void Form_Load();

    void Timer1_Timer();
    int fkey(int KeyCode);
    void UpdateText();
    void Command1_Click();
    void Check1_Click();
    void Check2_Click();
    void optStyle_Click(int Index);
    void Command2_Click(int Index);
    void Command3_Click();
    void cmdExit_Click();
    bool Form_Unload();  // true refuses the close (never, here)

    // While sampling: the arrow keys move the pointer by one pixel (ten with
    // Shift), Ctrl+Plus or Page Up and Ctrl+Minus or Page Down zoom the loupe
    // in and out. True when the key was one of these.
    bool samplingKeyDown(int key);
    // Shows or hides the loupe (F3 while sampling) and remembers the choice.
    void toggleLoupe();
    // Moves the pointer by whole physical pixels and samples there at once.
    void nudge(int dx, int dy);

    // Ctrl+P pins the current colour as the one the contrast is measured
    // against, and unpins it; F4 while sampling steps the sampled square
    // through 1, 3 and 5 pixels.
    void togglePin();
    void stepAverage();
    const std::optional<COLORREF>& pinned() const { return pinned_; }
    int average() const { return average_; }
    static constexpr int kAverageKey = VK_F4;
    // Recent colours, the colour menu and picking from anywhere
    // (frm_main_colours.cpp).
    recent::Store recentColours() const { return recent::Store(settings_, kSection); }
    const SystemWideKey& systemWideKey() const { return systemKey_; }
    // The colour menu, at a point of the screen or, from the keyboard, under
    // the swatch.
    void openColourMenu(std::optional<POINT> at);
    // The system-wide key: starts sampling with picks by click, Enter and
    // Esc; while sampling, picks the pixel under the pointer.
    void systemKeyPressed();
    // Picks the pixel at a screen point: sampling stops, the colour joins
    // the recent colours and its text goes on the clipboard.
    void pickAt(POINT at);
    // Whether sampling was started by the system-wide key and still runs.
    bool pickingFromKey() const { return colourBeforePick_.has_value(); }
    const ClickCatcher* clickCatcher() const { return catcher_.get(); }

    Loupe& loupe() { return loupe_; }
    bool loupeWanted() const { return loupeWanted_; }
    static constexpr int kLoupeKey = VK_F3;

    ui::Timer& Timer1() { return *timer1_; }
    // The About window of the latest opening; null before the first.
    FrmAbout* about() { return about_.get(); }
    int32_t currentColor() const { return static_cast<int32_t>(control(Picture1).backColor()); }
    const std::wstring& helpFile() const { return helpFile_; }
    const SettingsStore& settings() const { return settings_; }

    static constexpr int kCompactWidth = 2580, kCompactHeight = 720;
    static constexpr int kExpandedWidth = 4185, kExpandedHeight = 2610;

protected:
    int keyUp(int key) override;
    bool keyDown(int key) override { return pickKeyDown(key) || colourKeyDown(key) || samplingKeyDown(key); }
    bool helpRequested() override;
    bool cancelUnload() override { return Form_Unload(); }
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    void applySize(bool expanded);
    RECT frame() const;  // the outer frame, screen pixels
    std::string get(const char* key, const std::string& def) const;
    // A notation stored by another copy (or by hand) selects its option button.
    void followStoredStyle();
    // The loupe shows exactly while sampling is on and the user wants it.
    void showLoupeIfSampling();
    // The colour under the pointer: the pixel, or the mean of the square.
    COLORREF sampleAt(HDC screen, POINT p);
    // Says what the current colour is wherever it is shown: the swatch's
    // tooltip and value, the text box's description, the loupe. Only when
    // the colour or the pinned one changed.
    void describeColour();
    bool colourKeyDown(int key);
    // The parts of the colour menu and of picking from anywhere.
    void registerSystemKey();
    void samplingStopped();
    void stopSampling();
    bool pickKeyDown(int key);
    bool menuKeyReleased(int key);
    void colourMenuCommand(UINT id, const std::vector<COLORREF>& recent);
    void copyText(const std::string& text);
    void saveRecentColours(const std::vector<COLORREF>& recent);
    std::optional<LRESULT> colourMessage(UINT msg, WPARAM wp, LPARAM lp);

    SettingsStore settings_;
    ui::Timer* timer1_ = nullptr;
    std::wstring helpFile_;
    POINT pointer_{};              // where the last tick looked
    std::optional<POINT> nudged_;  // where an arrow key just put the pointer
    // Whether the text box has the keyboard, as its own notifications tell:
    // asking the system costs every tick a call into it.
    bool textFocused_ = false;
    // Made afresh on every opening; its window is gone once it has closed.
    std::unique_ptr<FrmAbout> about_;
    // "Style" as last read, read again only when the store says the section
    // changed (another copy may have changed it) or this window wrote it.
    std::optional<SectionWatch> optionsWatch_;
    std::optional<std::string> style_;
    // The stored "Style" the option buttons last followed; set while they
    // follow it, so that the selection is not written back.
    std::optional<std::string> storedStyle_;
    bool followingStore_ = false;
    Loupe loupe_;
    bool loupeWanted_ = true;
    std::optional<COLORREF> pinned_;  // kept only while the program runs
    bool pinKeyDown_ = false;         // the keyboard's repeats pin nothing more
    int average_ = 1;
    ScreenArea area_;
    // What describeColour last described, and what it said.
    COLORREF described_ = CLR_INVALID;
    std::optional<COLORREF> describedPinned_;
    std::string description_;
    SystemWideKey systemKey_;
    // While sampling started by the system-wide key: the colour before it,
    // which Esc brings back, and the catcher of the click that picks.
    std::optional<COLORREF> colourBeforePick_;
    std::unique_ptr<ClickCatcher> catcher_;
};

}  // namespace picker
