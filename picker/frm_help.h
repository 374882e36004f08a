// The colour picker's help window: shows the rich-text help file beside the
// program, with its contents list as links to the topics.
#pragma once

#include "ui.h"

#include <string>
#include <vector>

namespace picker {

class FrmHelp : public ui::Form {
public:
    explicit FrmHelp(std::wstring file);

    // Reads the file afresh and shows it at its contents; false (and no
    // window) when the file cannot be read.
    bool open(HWND owner);

    const std::wstring& file() const { return file_; }
    HWND viewer() const { return viewer_; }
    // The document's text, paragraphs ended by "\r".
    std::string text() const;
    // The contents entries that became links.
    const std::vector<std::string>& topics() const { return topics_; }
    // Scrolls the topic's heading to the top; false for an unknown topic.
    bool showTopic(const std::string& heading);
    int firstVisibleLine() const;
    // The contents entry the keyboard is on (its link text selected), or -1.
    int selectedLink() const;

protected:
    int keyUp(int key) override;
    bool keyDown(int key) override;
    void dpiChanged() override { zoomToDpi(); }
    void colorsChanged() override;
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp) override;

private:
    // The viewer measures its text in points at the system's DPI; on a
    // monitor of another DPI it zooms by their ratio (none where they agree).
    void zoomToDpi();
    struct Link {
        LONG start, end, heading;
    };
    bool load();
    void linkContents();
    // Where a paragraph of exactly this text starts, at or after from; -1 if none.
    LONG findLine(const std::string& line, LONG from) const;
    void scrollTo(LONG pos);
    // Tab and Shift+Tab go from one contents link to the next, round.
    void selectNextLink(bool back);

    std::wstring file_;
    HWND viewer_ = nullptr;
    std::vector<std::string> topics_;
    std::vector<Link> links_;
    bool shownInHighContrast_ = false;
};

// The program's one help window: opened at its contents, or brought to the
// front when it is already open. A file that cannot be read is reported by
// name, and the program carries on.
void showHelp(HWND owner, const std::wstring& file);
// The help window while it is open, else null.
FrmHelp* openHelpWindow();
void closeHelpWindow();

// ravlin.hlp beside the program.
std::wstring helpFilePath();

// The command line that asks for the help alone (the Start menu's help
// shortcut): "/help", in any case, blanks around it allowed.
bool isHelpOnlyCommand(const char* commandLine);
// Shows the help window with no main window behind it; the program's message
// loop ends when it closes. False when the file cannot be read (the user was
// told why).
bool showHelpOnly(const std::wstring& file);

}  // namespace picker
