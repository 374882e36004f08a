#include "frm_help.h"

#include "appearance.h"
#include "effects.h"
#include "handles.h"
#include "late_bound.h"
#include "resource.h"
#include "settings.h"

#include <richedit.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace picker {

namespace {

// The rich-edit control lives in a library of its own; version 2 and later
// give links, the first version at least shows the text.
const char* viewerClass() {
    static const char* cls = [] {
        if (util::systemModule("riched20.dll")) return RICHEDIT_CLASSA;
        if (util::systemModule("riched32.dll")) return "RICHEDIT";
        return static_cast<const char*>(nullptr);
    }();
    return cls;
}

bool readFile(const std::wstring& path, std::string& out) {
    util::UniqueKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) return false;
    const DWORD size = GetFileSize(file.get(), nullptr);
    if (size == INVALID_FILE_SIZE || size > 16u * 1024 * 1024) return false;
    out.assign(size, '\0');
    DWORD got = 0;
    if (!ReadFile(file.get(), out.data(), size, &got, nullptr) || got != size) return false;
    // Anything but a rich-text document would show as noise.
    return out.rfind("{\\rtf", 0) == 0;
}

struct StreamSource {
    const std::string* data;
    size_t pos;
};

DWORD CALLBACK streamIn(DWORD_PTR cookie, LPBYTE buffer, LONG want, LONG* got) {
    auto* src = reinterpret_cast<StreamSource*>(cookie);
    const size_t n = std::min(static_cast<size_t>(want), src->data->size() - src->pos);
    std::copy_n(src->data->data() + src->pos, n, buffer);
    src->pos += n;
    *got = static_cast<LONG>(n);
    return 0;
}

constexpr UINT kShowTopic = WM_APP + 1;

std::string ansiText(const std::wstring& text) {
    const int n =
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(std::max(n, 0)), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::unique_ptr<FrmHelp>& helpWindow() {
    static std::unique_ptr<FrmHelp> window;
    return window;
}

}  // namespace

FrmHelp::FrmHelp(std::wstring file)
    : ui::Form(ui::FormSpec{.caption = "Ravlin Help",
                            .clientWidth = 6600,
                            .clientHeight = 6000,
                            .iconResource = IDI_RAVLIN,
                            .keyPreview = true,
                            .placement = ui::Placement::CentreScreen}),
      file_(std::move(file)) {}

bool FrmHelp::open(HWND owner) {
    if (!viewerClass()) return false;
    create({}, owner);
    RECT rc{};
    GetClientRect(hwnd(), &rc);
    viewer_ =
        CreateWindowExA(WS_EX_CLIENTEDGE, viewerClass(), "",
                        WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                        0, 0, rc.right, rc.bottom, hwnd(), nullptr, ui::instance(), nullptr);
    if (!viewer_ || !load()) {
        DestroyWindow(hwnd());
        return false;
    }
    zoomToDpi();
    show();
    SetFocus(viewer_);
    return true;
}

bool FrmHelp::load() {
    std::string data;
    if (!readFile(file_, data)) return false;
    StreamSource src{&data, 0};
    EDITSTREAM es{};
    es.dwCookie = reinterpret_cast<DWORD_PTR>(&src);
    es.pfnCallback = streamIn;
    SendMessageA(viewer_, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&es));
    if (es.dwError != 0 || GetWindowTextLengthA(viewer_) == 0) return false;
    // The page is the system's window colour, whatever the scheme; in high
    // contrast the text is too, headings and links included.
    SendMessageA(viewer_, EM_SETBKGNDCOLOR, 1, 0);
    shownInHighContrast_ = appearance::highContrast();
    if (shownInHighContrast_) {
        CHARFORMAT2A cf{};
        cf.cbSize = sizeof cf;
        cf.dwMask = CFM_COLOR | CFM_BACKCOLOR;
        cf.dwEffects = CFE_AUTOCOLOR | CFE_AUTOBACKCOLOR;
        SendMessageA(viewer_, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&cf));
    }
    links_.clear();
    topics_.clear();
    linkContents();
    SendMessageA(viewer_, EM_SETSEL, 0, 0);
    scrollTo(0);
    return true;
}

std::string FrmHelp::text() const {
    GETTEXTLENGTHEX len{GTL_DEFAULT | GTL_NUMCHARS, CP_ACP};
    const auto n = SendMessageA(viewer_, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&len), 0);
    if (n <= 0) return {};
    std::string s(static_cast<size_t>(n) + 1, '\0');
    GETTEXTEX get{};
    get.cb = static_cast<DWORD>(s.size());
    get.flags = GT_DEFAULT;
    get.codepage = CP_ACP;
    const auto got =
        SendMessageA(viewer_, EM_GETTEXTEX, reinterpret_cast<WPARAM>(&get), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(std::max<LRESULT>(got, 0)));
    return s;
}

LONG FrmHelp::findLine(const std::string& line, LONG from) const {
    // Character positions come from the control itself: a table's cells do
    // not count in its text as they count in its positions.
    FINDTEXTEXA find{};
    find.lpstrText = line.c_str();
    for (find.chrg = {from, -1};; find.chrg.cpMin = find.chrgText.cpMin + 1) {
        const auto at = SendMessageA(viewer_, EM_FINDTEXTEX, FR_DOWN | FR_MATCHCASE, reinterpret_cast<LPARAM>(&find));
        if (at < 0) return -1;
        const auto row = SendMessageA(viewer_, EM_EXLINEFROMCHAR, 0, at);
        const auto start = SendMessageA(viewer_, EM_LINEINDEX, static_cast<WPARAM>(row), 0);
        const auto length = SendMessageA(viewer_, EM_LINELENGTH, static_cast<WPARAM>(at), 0);
        if (start == at && length == static_cast<LRESULT>(line.size())) return static_cast<LONG>(at);
    }
}

void FrmHelp::linkContents() {
    // The contents are the lines after "Contents" up to the first empty one;
    // each names a topic whose heading stands alone on a later line.
    const std::string all = text();
    std::vector<std::string> lines;
    for (size_t start = 0; start <= all.size();) {
        size_t end = all.find('\r', start);
        if (end == std::string::npos) end = all.size();
        lines.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    size_t i = 0;
    while (i < lines.size() && lines[i] != "Contents") ++i;
    std::vector<std::string> names;
    for (++i; i < lines.size() && !lines[i].empty(); ++i) names.push_back(lines[i]);

    LONG cursor = findLine("Contents", 0);
    if (cursor < 0) return;
    std::vector<LONG> entries;
    for (const std::string& name : names) {
        cursor = findLine(name, cursor + 1);
        if (cursor < 0) return;
        entries.push_back(cursor);
    }
    for (size_t e = 0; e < names.size(); ++e) {
        const LONG heading = findLine(names[e], cursor + 1);
        if (heading < 0) continue;
        const LONG start = entries[e];
        const LONG end = start + static_cast<LONG>(names[e].size());
        links_.push_back({start, end, heading});
        topics_.push_back(names[e]);
        CHARRANGE range{start, end};
        SendMessageA(viewer_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
        CHARFORMAT2A cf{};
        cf.cbSize = sizeof cf;
        cf.dwMask = CFM_LINK;
        cf.dwEffects = CFE_LINK;
        if (appearance::highContrast()) {
            cf.dwMask |= CFM_COLOR;
            cf.crTextColor = appearance::sysColor(COLOR_HOTLIGHT);
        }
        SendMessageA(viewer_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    }
    SendMessageA(viewer_, EM_SETEVENTMASK, 0, ENM_LINK);
}

void FrmHelp::scrollTo(LONG pos) {
    // By pixels: headings and tables make lines of many heights.
    POINT now{};
    SendMessageA(viewer_, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&now));
    POINTL at{};
    SendMessageA(viewer_, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&at), pos);
    POINT target{now.x, now.y + at.y};
    SendMessageA(viewer_, EM_SETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&target));
}

bool FrmHelp::showTopic(const std::string& heading) {
    for (size_t i = 0; i < topics_.size(); ++i)
        if (topics_[i] == heading) {
            SendMessageA(viewer_, EM_SETSEL, links_[i].heading, links_[i].heading);
            scrollTo(links_[i].heading);
            return true;
        }
    return false;
}

int FrmHelp::selectedLink() const {
    CHARRANGE sel{};
    SendMessageA(viewer_, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
    for (size_t i = 0; i < links_.size(); ++i)
        if (sel.cpMin == links_[i].start && sel.cpMax == links_[i].end) return static_cast<int>(i);
    return -1;
}

void FrmHelp::selectNextLink(bool back) {
    const int n = static_cast<int>(links_.size());
    const int at = selectedLink();
    const int next = at < 0 ? (back ? n - 1 : 0) : (at + (back ? n - 1 : 1)) % n;
    // The selection on the link text is its focus cue.
    CHARRANGE range{links_[static_cast<size_t>(next)].start, links_[static_cast<size_t>(next)].end};
    SendMessageA(viewer_, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
    SendMessageA(viewer_, EM_SCROLLCARET, 0, 0);
}

int FrmHelp::firstVisibleLine() const { return static_cast<int>(SendMessageA(viewer_, EM_GETFIRSTVISIBLELINE, 0, 0)); }

int FrmHelp::keyUp(int key) {
    if (key != VK_ESCAPE) return key;
    unload();
    return 0;
}

// The contents' links from the keyboard: Tab selects one, Enter follows it.
bool FrmHelp::keyDown(int key) {
    if (key == VK_TAB && !links_.empty()) {
        selectNextLink(GetKeyState(VK_SHIFT) < 0);
        return true;
    }
    if (key == VK_RETURN) {
        if (const int i = selectedLink(); i >= 0) {
            PostMessageA(hwnd(), kShowTopic, static_cast<WPARAM>(i), 0);
            return true;
        }
    }
    return false;
}

// A new scheme: the document is read again in its colours, where it was.
// Outside high contrast, before and after, its own colours stand and the
// page follows the system's by itself.
void FrmHelp::colorsChanged() {
    if (!appearance::highContrast() && !shownInHighContrast_) return;
    const int line = firstVisibleLine();
    if (!load()) return;
    SendMessageA(viewer_, EM_LINESCROLL, 0, line);
}

void FrmHelp::zoomToDpi() {
    const int system = ui::screenDpi(LOGPIXELSY);
    const bool same = dpi() == system;
    SendMessageA(viewer_, EM_SETZOOM, same ? 0 : static_cast<WPARAM>(dpi()), same ? 0 : system);
}

LRESULT FrmHelp::handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SIZE:
        if (viewer_) MoveWindow(viewer_, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    case WM_SETFOCUS:
        if (viewer_) SetFocus(viewer_);
        return 0;
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lp);
        if (hdr->hwndFrom != viewer_ || hdr->code != EN_LINK) break;
        const auto* link = reinterpret_cast<const ENLINK*>(lp);
        if (link->msg != WM_LBUTTONUP) return 0;
        for (size_t i = 0; i < links_.size(); ++i)
            if (link->chrg.cpMin >= links_[i].start && link->chrg.cpMin < links_[i].end) {
                // Once the control has finished with the click, or it moves
                // the view back to where the caret went.
                PostMessageA(hwnd(), kShowTopic, i, 0);
                return 1;
            }
        return 0;
    }
    case kShowTopic:
        if (wp < topics_.size()) showTopic(topics_[wp]);
        return 0;
    default:
        break;
    }
    return ui::Form::handle(msg, wp, lp);
}

void showHelp(HWND owner, const std::wstring& file) {
    auto& window = helpWindow();
    if (window && window->created()) {
        window->show();
        return;
    }
    window = std::make_unique<FrmHelp>(file);
    if (window->open(owner)) return;
    window.reset();
    // The message itself goes through the ANSI call: a character the code
    // page lacks shows as "?" there, which still tells the user which file.
    const std::string message = "The help file could not be read:\n\n" + ansiText(file);
    effects::current().messageBox(owner, message.c_str(), "Ravlin", MB_OK | MB_ICONEXCLAMATION);
}

FrmHelp* openHelpWindow() {
    auto& window = helpWindow();
    return window && window->created() ? window.get() : nullptr;
}

void closeHelpWindow() { helpWindow().reset(); }

std::wstring helpFilePath() { return programFolder() + L"\\ravlin.hlp"; }

bool isHelpOnlyCommand(const char* commandLine) {
    std::string_view line = commandLine ? commandLine : "";
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    line = line.substr(first, line.find_last_not_of(" \t") - first + 1);
    return line.size() == 5 &&
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, line.data(), 5, "/help", 5) == CSTR_EQUAL;
}

bool showHelpOnly(const std::wstring& file) {
    showHelp(nullptr, file);
    FrmHelp* help = openHelpWindow();
    if (!help) return false;
    help->quitOnDestroy = true;
    return true;
}

}  // namespace picker
