#include "../general_calls.h"
#include "../system_calls.h"
#include "effects.h"
#include "late_bound.h"
#include "test_support.h"

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string uniqueName(const std::string& prefix) {
    static std::atomic<unsigned> counter{0};
    std::ostringstream name;
    name << prefix << '_' << GetCurrentProcessId() << '_' << GetTickCount() << '_' << ++counter;
    return name.str();
}

// A private folder under %TEMP%, removed with everything in it.
using TempDir = testing_support::TempFolder;

std::string inFolder(const std::string& folder, const std::string& name) {
    return std::string(folder).append("\\").append(name);
}

void writeTextFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool isDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string modulePath() {
    char buffer[MAX_PATH * 4] = {};
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof(buffer));
    return std::string(buffer, length);
}

// Bytes of a NUL-separated list including its closing double NUL.
std::string doubleNulList(const char* list) {
    std::string bytes;
    for (std::size_t i = 0;; ++i) {
        bytes += list[i];
        if (i > 0 && list[i] == '\0' && list[i - 1] == '\0') return bytes;
    }
}

// Failure messages name a table row by its label instead of dumping bytes.
template <typename Case>
requires requires(const Case& c) { c.label; }
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.label; }

void pumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

const char* testWindowClass() {
    static const char* const name = [] {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = "RavlinHelpersTestWindow";
        RegisterClassA(&wc);
        return "RavlinHelpersTestWindow";
    }();
    return name;
}

// Windows made by a test, destroyed (with their menus) when it ends.
class Windows {
public:
    Windows() = default;
    Windows(const Windows&) = delete;
    Windows& operator=(const Windows&) = delete;
    ~Windows() {
        for (HWND hwnd : created_) DestroyWindow(hwnd);
        pumpMessages();
    }
    HWND make(DWORD style, int x, int y, int width, int height, HMENU menu = nullptr) {
        HWND hwnd = CreateWindowExA(0, testWindowClass(), "ravlin helper test", style, x, y, width, height, nullptr,
                                    menu, GetModuleHandleA(nullptr), nullptr);
        if (hwnd != nullptr) created_.push_back(hwnd);
        pumpMessages();
        return hwnd;
    }

private:
    std::vector<HWND> created_;
};

RECT windowRect(HWND hwnd) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    return rect;
}

bool sameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// ---------------------------------------------------------------------------
// Path text helpers

struct PathTextCase {
    const char* label;
    std::string text;
    std::string fileName;
    std::string folderPath;
    std::string withoutExtension;
};

class PathTextTest : public ::testing::TestWithParam<PathTextCase> {};

TEST_P(PathTextTest, SplitsOnTheLastSeparatorWithinTheTrimmedLength) {
    const PathTextCase& c = GetParam();
    EXPECT_EQ(GeneralCalls::GetFileName(c.text), c.fileName);
    EXPECT_EQ(GeneralCalls::GetFolderPath(c.text), c.folderPath);
    EXPECT_EQ(GeneralCalls::RemoveExtension(c.text), c.withoutExtension);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathTextTest,
    ::testing::Values(
        PathTextCase{"full_path", "C:\\dir\\file.txt", "file.txt", "C:\\dir\\", "C:\\dir\\file"},
        PathTextCase{"bare_name", "file.txt", "file.txt", "", "file"}, PathTextCase{"empty", "", "", "", ""},
        PathTextCase{"only_spaces", "   ", "   ", "", "   "},
        PathTextCase{"no_separator", "noseparator", "noseparator", "", "noseparator"},
        PathTextCase{"backslash_last", "C:\\dir\\", "", "C:\\dir\\", "C:\\dir\\"},
        PathTextCase{"backslash_first", "\\file", "file", "\\", "\\file"},
        PathTextCase{"dot_first", ".profile", ".profile", "", ""},
        PathTextCase{"dot_last", "name.", "name.", "", "name"},
        PathTextCase{"several_dots", "C:\\a\\archive.tar.gz", "archive.tar.gz", "C:\\a\\", "C:\\a\\archive.tar"},
        PathTextCase{"dot_only_in_folder", "C:\\my.dir\\file", "file", "C:\\my.dir\\", "C:\\my"},
        PathTextCase{"unc", "\\\\server\\share\\doc.rtf", "doc.rtf", "\\\\server\\share\\", "\\\\server\\share\\doc"},
        PathTextCase{"trailing_spaces", "C:\\dir\\file.txt  ", "file.txt  ", "C:\\dir\\", "C:\\dir\\file"},
        PathTextCase{"trailing_space_after_backslash", "C:\\dir\\ ", " ", "C:\\dir\\", "C:\\dir\\ "},
        // Leading spaces shorten the scanned range, which ends before the
        // text does: separators among the last characters are missed.
        PathTextCase{"leading_spaces_separators_early", "  C:\\dir\\file.txt", "file.txt", "  C:\\dir\\",
                     "  C:\\dir\\file"},
        PathTextCase{"leading_spaces_hide_last_backslash", "  dir\\a", "  dir\\a", "", "  dir\\a"},
        PathTextCase{"leading_spaces_hide_last_dot", "  file.c", "  file.c", "", "  file.c"},
        PathTextCase{"leading_and_trailing_spaces", " a\\ ", " a\\ ", "", " a\\ "},
        PathTextCase{"leading_spaces_reach_earlier_separator", "  a\\b\\c", "b\\c", "  a\\", "  a\\b\\c"}),
    [](const ::testing::TestParamInfo<PathTextCase>& p) { return p.param.label; });

// ---------------------------------------------------------------------------
// Application folder

struct AppFolderCase {
    const char* label;
    std::string exePath;
    std::string folder;
};

class AppFolderOfTest : public ::testing::TestWithParam<AppFolderCase> {};

TEST_P(AppFolderOfTest, KeepsExactlyOneTrailingBackslash) {
    EXPECT_EQ(GeneralCalls::appFolderOf(GetParam().exePath), GetParam().folder);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppFolderOfTest,
                         ::testing::Values(AppFolderCase{"drive_root", "C:\\x.exe", "C:\\"},
                                           AppFolderCase{"normal_folder", "C:\\Program Files\\ravlin\\ravlin.exe",
                                                         "C:\\Program Files\\ravlin\\"},
                                           AppFolderCase{"unc_share", "\\\\server\\share\\ravlin.exe",
                                                         "\\\\server\\share\\"},
                                           AppFolderCase{"bare_name", "ravlin.exe", ""}),
                         [](const ::testing::TestParamInfo<AppFolderCase>& p) { return p.param.label; });

TEST(AppFolderTest, IsTheExistingFolderOfThisProgram) {
    const std::string module = modulePath();
    const std::string folder = GeneralCalls::AppFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder, GeneralCalls::appFolderOf(module));
    EXPECT_EQ(folder.back(), '\\');
    EXPECT_TRUE(isDirectory(folder));
    EXPECT_TRUE(SystemCalls::FileExists(folder + GeneralCalls::GetFileName(module)));
}

// ---------------------------------------------------------------------------
// The seam

TEST(EffectsTable, DefaultsToTheRealFunctions) {
    const effects::Table& api = effects::current();
    const effects::Table real = effects::real();
    // The shell, the colour dialog and sounds are bound at their first use:
    // the table holds the real table's callers of them...
    EXPECT_EQ(api.shellExecute.target_type(), real.shellExecute.target_type());
    EXPECT_EQ(api.playSound.target_type(), real.playSound.target_type());
    EXPECT_EQ(api.shFileOperation.target_type(), real.shFileOperation.target_type());
    EXPECT_EQ(api.shBrowseForFolder.target_type(), real.shBrowseForFolder.target_type());
    EXPECT_EQ(api.chooseColor.target_type(), real.chooseColor.target_type());
    EXPECT_EQ(api.notifyIcon.target_type(), real.notifyIcon.target_type());
    // ...which find exactly the system's functions.
    EXPECT_EQ(util::lateBound<decltype(&::ShellExecuteA)>("shell32.dll", "ShellExecuteA"), &::ShellExecuteA);
    EXPECT_EQ(util::lateBound<decltype(&::sndPlaySoundA)>("winmm.dll", "sndPlaySoundA"), &::sndPlaySoundA);
    EXPECT_EQ(util::lateBound<decltype(&::SHFileOperationA)>("shell32.dll", "SHFileOperationA"), &::SHFileOperationA);
    EXPECT_EQ(util::lateBound<decltype(&::SHBrowseForFolderA)>("shell32.dll", "SHBrowseForFolderA"),
              &::SHBrowseForFolderA);
    EXPECT_EQ(util::lateBound<decltype(&::ChooseColorA)>("comdlg32.dll", "ChooseColorA"), &::ChooseColorA);
    EXPECT_EQ(util::lateBound<decltype(&::Shell_NotifyIconA)>("shell32.dll", "Shell_NotifyIconA"),
              &::Shell_NotifyIconA);
    EXPECT_EQ(util::lateBound<decltype(&::ShellExecuteA)>("no-such.dll", "ShellExecuteA"), nullptr);
    const auto* createProcess = api.createProcess.target<decltype(&::CreateProcessA)>();
    ASSERT_NE(createProcess, nullptr);
    EXPECT_EQ(*createProcess, &::CreateProcessA);
}

TEST(EffectsTable, OverridesNestAndRestore) {
    std::vector<std::string> calls;
    auto record = [&calls](const std::string& who) {
        effects::current().playSound = [&calls, who](LPCSTR, UINT) {
            calls.push_back(who);
            return TRUE;
        };
    };
    {
        effects::Override outer;
        record("outer");
        GeneralCalls::PlaySoundFile("a.wav", 0);
        {
            effects::Override inner;
            record("inner");
            GeneralCalls::PlaySoundFile("a.wav", 0);
        }
        GeneralCalls::PlaySoundFile("a.wav", 0);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"outer", "inner", "outer"}));
    EXPECT_EQ(effects::current().playSound.target_type(), effects::real().playSound.target_type());
}

// ---------------------------------------------------------------------------
// ShellOpen

struct ShellOpenCase {
    const char* label;
    std::string target;
    INT_PTR returned;
};

class ShellOpenTest : public ::testing::TestWithParam<ShellOpenCase> {};

TEST_P(ShellOpenTest, OpensThroughTheDesktopAndPassesTheResultBack) {
    struct Seen {
        int calls = 0;
        HWND owner = nullptr;
        std::string verb, file;
        bool parametersNull = true, directoryNull = true;
        std::string parameters = "x", directory = "x";
        INT show = -1;
    } seen;
    effects::Override guard;
    effects::Table& api = effects::current();
    api.shellExecute = [&](HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show) {
        ++seen.calls;
        seen.owner = owner;
        seen.verb = verb ? verb : "<null>";
        seen.file = file ? file : "<null>";
        seen.parametersNull = parameters == nullptr;
        seen.directoryNull = directory == nullptr;
        if (parameters) seen.parameters = parameters;
        if (directory) seen.directory = directory;
        seen.show = show;
        return reinterpret_cast<HINSTANCE>(GetParam().returned);
    };

    const std::int32_t result = SystemCalls::ShellOpen(GetParam().target);

    EXPECT_EQ(result, static_cast<std::int32_t>(GetParam().returned));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.owner, GetDesktopWindow());
    EXPECT_EQ(seen.verb, "Open");
    EXPECT_EQ(seen.file, GetParam().target);
    EXPECT_FALSE(seen.parametersNull);
    EXPECT_FALSE(seen.directoryNull);
    EXPECT_EQ(seen.parameters, "");
    EXPECT_EQ(seen.directory, "");
    EXPECT_EQ(seen.show, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ShellOpenTest,
                         ::testing::Values(ShellOpenCase{"success", "https://example.invalid/ravlin", 42},
                                           ShellOpenCase{"file_not_found", "C:\\no such\\file.txt", 2},
                                           ShellOpenCase{"out_of_resources", "mailto:nobody@example.invalid", 0},
                                           ShellOpenCase{"no_association", "C:\\colours.xyz", 31},
                                           ShellOpenCase{"smallest_success", "C:\\readme.txt", 33}),
                         [](const ::testing::TestParamInfo<ShellOpenCase>& p) { return p.param.label; });

// ---------------------------------------------------------------------------
// PlaySoundFile

struct PlaySoundCase {
    const char* label;
    std::int16_t wait;
    UINT flags;
    BOOL returned;
};

class PlaySoundFileTest : public ::testing::TestWithParam<PlaySoundCase> {};

TEST_P(PlaySoundFileTest, PlaysFromTheSoundsFolderSynchronouslyOnlyForMinusOne) {
    int calls = 0;
    std::string path;
    UINT flags = 0xFFFF;
    effects::Override guard;
    effects::Table& api = effects::current();
    api.playSound = [&](LPCSTR name, UINT how) {
        ++calls;
        path = name ? name : "<null>";
        flags = how;
        return GetParam().returned;
    };

    const std::int32_t result = GeneralCalls::PlaySoundFile("pick me.wav", GetParam().wait);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(path, GeneralCalls::AppFolder() + "Sounds\\pick me.wav");
    EXPECT_EQ(flags, GetParam().flags);
    EXPECT_EQ(result, static_cast<std::int32_t>(GetParam().returned));
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaySoundFileTest,
                         ::testing::Values(PlaySoundCase{"minus_one_waits", -1, SND_SYNC, TRUE},
                                           PlaySoundCase{"zero_returns_at_once", 0, SND_ASYNC, TRUE},
                                           PlaySoundCase{"one_returns_at_once", 1, SND_ASYNC, TRUE},
                                           PlaySoundCase{"minus_two_returns_at_once", -2, SND_ASYNC, TRUE},
                                           PlaySoundCase{"failure_passed_back", -1, SND_SYNC, FALSE}),
                         [](const ::testing::TestParamInfo<PlaySoundCase>& p) { return p.param.label; });

// ---------------------------------------------------------------------------
// MoveFiles

struct MoveListCase {
    const char* label;
    std::vector<std::string> list;
    std::string expectedFrom;
};

class MoveFilesSeamTest : public ::testing::TestWithParam<MoveListCase> {};

TEST_P(MoveFilesSeamTest, HandsShellADoubleNulListForASilentMove) {
    struct Seen {
        int calls = 0;
        HWND hwnd = reinterpret_cast<HWND>(1);
        UINT func = 0;
        FILEOP_FLAGS flags = 0;
        std::string from, to;
    } seen;
    effects::Override guard;
    effects::Table& api = effects::current();
    api.shFileOperation = [&](LPSHFILEOPSTRUCTA op) {
        ++seen.calls;
        seen.hwnd = op->hwnd;
        seen.func = op->wFunc;
        seen.flags = op->fFlags;
        seen.from = doubleNulList(op->pFrom);
        seen.to = doubleNulList(op->pTo);
        return 0x7C;
    };

    const std::int32_t result = SystemCalls::MoveFiles(GetParam().list, "D:\\target dir");

    EXPECT_EQ(result, 0x7C);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.hwnd, nullptr);
    EXPECT_EQ(seen.func, static_cast<UINT>(FO_MOVE));
    EXPECT_EQ(seen.flags, 532);
    EXPECT_EQ(seen.from, GetParam().expectedFrom);
    EXPECT_EQ(seen.to, "D:\\target dir\0\0"s);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MoveFilesSeamTest,
    ::testing::Values(MoveListCase{"one_file", {"C:\\a.txt"}, "C:\\a.txt\0\0"s},
                      MoveListCase{"two_files", {"C:\\a.txt", "D:\\b c.txt"}, "C:\\a.txt\0D:\\b c.txt\0\0"s},
                      MoveListCase{"three_files", {"C:\\1", "C:\\2\\x.y", "E:\\z"}, "C:\\1\0C:\\2\\x.y\0E:\\z\0\0"s},
                      MoveListCase{"empty_list", {}, "\0\0"s}),
    [](const ::testing::TestParamInfo<MoveListCase>& p) { return p.param.label; });

bool runningUnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct RealMoveCase {
    const char* label;
    std::vector<std::string> names;
};

class MoveFilesRealTest : public ::testing::TestWithParam<RealMoveCase> {};

TEST_P(MoveFilesRealTest, MovesEveryListedFileIntoTheFolder) {
    if (GetParam().names.size() > 1 && runningUnderWine()) {
        // Wine's FO_MOVE refuses several sources with one destination
        // folder (ERROR_CANCELLED), which Windows accepts.
        GTEST_SKIP() << "several files into one folder is not supported by Wine's shell32";
    }
    TempDir temp{"ravlin_helpers"};
    const std::string source = temp.file("source");
    const std::string destination = temp.file("destination");
    fs::create_directories(source);
    fs::create_directories(destination);
    std::vector<std::string> list;
    for (const std::string& name : GetParam().names) {
        writeTextFile(inFolder(source, name), "content of " + name);
        list.push_back(inFolder(source, name));
    }
    writeTextFile(source + "\\left behind.txt", "stays");

    ASSERT_EQ(SystemCalls::MoveFiles(list, destination), 0);

    for (const std::string& name : GetParam().names) {
        EXPECT_FALSE(fs::exists(inFolder(source, name))) << name;
        EXPECT_EQ(readTextFile(inFolder(destination, name)), "content of " + name);
    }
    EXPECT_TRUE(fs::exists(source + "\\left behind.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, MoveFilesRealTest,
                         ::testing::Values(RealMoveCase{"one_file", {"green light.txt"}},
                                           RealMoveCase{"several_files", {"red.txt", "green light.txt", "blue"}}),
                         [](const ::testing::TestParamInfo<RealMoveCase>& p) { return p.param.label; });

// ---------------------------------------------------------------------------
// BrowseFolder

struct BrowseCase {
    const char* label;
    // Builds the list the fake dialog returns and the path it stands for.
    std::function<PIDLIST_ABSOLUTE(const TempDir&)> choose;
    std::function<std::string(const TempDir&)> expected;
};

PIDLIST_ABSOLUTE specialFolderList(int csidl) {
    PIDLIST_ABSOLUTE pidl = nullptr;
    SHGetSpecialFolderLocation(nullptr, csidl, &pidl);
    return pidl;
}

class BrowseFolderTest : public ::testing::TestWithParam<BrowseCase> {};

TEST_P(BrowseFolderTest, AsksForAFileSystemFolderAndReturnsItsPath) {
    TempDir temp{"ravlin_helpers"};
    struct Seen {
        int calls = 0;
        HWND owner = nullptr;
        bool rootNull = false, displayNameNull = false;
        std::string title;
        UINT flags = 0;
    } seen;
    effects::Override guard;
    effects::Table& api = effects::current();
    api.shBrowseForFolder = [&](LPBROWSEINFOA info) {
        ++seen.calls;
        seen.owner = info->hwndOwner;
        seen.rootNull = info->pidlRoot == nullptr;
        seen.displayNameNull = info->pszDisplayName == nullptr;
        seen.title = info->lpszTitle ? info->lpszTitle : "<null>";
        seen.flags = info->ulFlags;
        return GetParam().choose(temp);
    };
    const HWND owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));

    const std::string chosen = SystemCalls::BrowseFolder(owner);

    EXPECT_EQ(lower(chosen), lower(GetParam().expected(temp)));
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.owner, owner);
    EXPECT_TRUE(seen.rootNull);
    EXPECT_TRUE(seen.displayNameNull);
    EXPECT_EQ(seen.title, "Select your directory");
    EXPECT_EQ(seen.flags, static_cast<UINT>(BIF_RETURNONLYFSDIRS));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrowseFolderTest,
    ::testing::Values(BrowseCase{"windows_folder", [](const TempDir&) { return specialFolderList(CSIDL_WINDOWS); },
                                 [](const TempDir&) { return SystemCalls::GetWindowsDir(); }},
                      BrowseCase{"temp_folder",
                                 [](const TempDir& temp) {
                                     return static_cast<PIDLIST_ABSOLUTE>(ILCreateFromPathA(temp.path().c_str()));
                                 },
                                 [](const TempDir& temp) { return temp.path(); }},
                      BrowseCase{"cancelled", [](const TempDir&) -> PIDLIST_ABSOLUTE { return nullptr; },
                                 [](const TempDir&) { return std::string(); }},
                      BrowseCase{"virtual_folder", [](const TempDir&) { return specialFolderList(CSIDL_DRIVES); },
                                 [](const TempDir&) { return std::string(); }}),
    [](const ::testing::TestParamInfo<BrowseCase>& p) { return p.param.label; });

// ---------------------------------------------------------------------------
// RunAndWait

std::string sleeperPath() { return GeneralCalls::AppFolder() + "sleeper.exe"; }

std::string sleeperCommand(unsigned sleepMs, const std::string& marker) {
    return "\"" + sleeperPath() + "\" " + std::to_string(sleepMs) + " \"" + marker + "\"";
}

// The child keeps running after a short wait; its folder must outlive it.
bool waitForFile(const std::string& path, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return fs::exists(path);
}

std::string reportValue(const std::string& report, const std::string& key) {
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    }
    return "<missing " + key + ">";
}

std::string withoutTrailingBackslash(std::string path) {
    while (path.size() > 3 && path.back() == '\\') path.pop_back();
    return path;
}

struct RunCase {
    const char* label;
    unsigned sleepMs;
    std::uint32_t timeoutMs;
    std::uint16_t showState;
    bool finishedOnReturn;
    long long minElapsedMs;
};

class RunAndWaitRealTest : public ::testing::TestWithParam<RunCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(SystemCalls::FileExists(sleeperPath()))
            << "sleeper.exe (picker/tests/sleeper.cpp) must be built next to the test program";
    }
};

TEST_P(RunAndWaitRealTest, StartsInTheGivenFolderAndWaitsAtMostTheTimeout) {
    const RunCase& c = GetParam();
    TempDir temp{"ravlin_helpers"};
    const std::string marker = temp.file("marker.txt");

    const auto start = std::chrono::steady_clock::now();
    const bool started =
        SystemCalls::RunAndWait(sleeperCommand(c.sleepMs, "marker.txt"), temp.path(), c.timeoutMs, c.showState, 0);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const bool finished = fs::exists(marker);

    EXPECT_TRUE(started);
    EXPECT_EQ(finished, c.finishedOnReturn);
    EXPECT_GE(elapsed, c.minElapsedMs);
    ASSERT_TRUE(waitForFile(marker, std::chrono::seconds(30)));
    const std::string report = readTextFile(marker);
    EXPECT_EQ(reportValue(report, "show"), std::to_string(c.showState));
    EXPECT_NE(std::stoul(reportValue(report, "flags")) & STARTF_USESHOWWINDOW, 0u);
    EXPECT_EQ(lower(withoutTrailingBackslash(reportValue(report, "cwd"))),
              lower(withoutTrailingBackslash(temp.path())));
}

INSTANTIATE_TEST_SUITE_P(Cases, RunAndWaitRealTest,
                         ::testing::Values(RunCase{"infinite_waits_for_the_end", 400, INFINITE, SW_HIDE, true, 350},
                                           RunCase{"zero_returns_at_once", 2500, 0, SW_SHOWMINNOACTIVE, false, 0},
                                           RunCase{"short_timeout_returns_early", 2500, 300, SW_HIDE, false, 250}),
                         [](const ::testing::TestParamInfo<RunCase>& p) { return p.param.label; });

TEST_F(RunAndWaitRealTest, EmptyFolderMeansTheCallersCurrentFolder) {
    TempDir temp{"ravlin_helpers"};
    const std::string marker = temp.file("marker.txt");
    char current[MAX_PATH + 1] = {};
    GetCurrentDirectoryA(MAX_PATH, current);

    ASSERT_TRUE(SystemCalls::RunAndWait(sleeperCommand(0, marker), "", INFINITE, SW_HIDE, 0));

    ASSERT_TRUE(fs::exists(marker));
    EXPECT_EQ(lower(withoutTrailingBackslash(reportValue(readTextFile(marker), "cwd"))),
              lower(withoutTrailingBackslash(current)));
}

struct UnstartableCase {
    const char* label;
    std::string cmdLine;
    std::string curDir;
};

class RunAndWaitFailureTest : public ::testing::TestWithParam<UnstartableCase> {};

TEST_P(RunAndWaitFailureTest, ReportsAProgramThatCannotStart) {
    EXPECT_FALSE(SystemCalls::RunAndWait(GetParam().cmdLine, GetParam().curDir, INFINITE, SW_HIDE, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunAndWaitFailureTest,
    ::testing::Values(UnstartableCase{"missing_program", "C:\\no\\such\\folder\\program.exe --flag", ""},
                      UnstartableCase{"empty_command", "", ""},
                      UnstartableCase{"missing_folder", "\"" + sleeperPath() + "\" 0 x.txt", "C:\\no\\such\\folder"}),
    [](const ::testing::TestParamInfo<UnstartableCase>& p) { return p.param.label; });

struct RunArgumentsCase {
    const char* label;
    std::string curDir;
    std::uint16_t showState;
    std::uint32_t creationFlags;
};

class RunAndWaitSeamTest : public ::testing::TestWithParam<RunArgumentsCase> {};

TEST_P(RunAndWaitSeamTest, PassesTheArgumentsThrough) {
    const RunArgumentsCase& c = GetParam();
    const std::string command = "\"C:\\tools\\x.exe\" /a \"b c\"";
    struct Seen {
        int calls = 0;
        bool applicationNull = false, environmentNull = false, directoryNull = false;
        std::string commandLine, directory;
        bool commandLineIsCallers = true;
        SECURITY_ATTRIBUTES process{}, thread{};
        bool processAttrNull = true, threadAttrNull = true;
        BOOL inherit = TRUE;
        DWORD flags = 0;
        STARTUPINFOA startup{};
    } seen;
    effects::Override guard;
    effects::Table& api = effects::current();
    api.createProcess = [&](LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES pa, LPSECURITY_ATTRIBUTES ta,
                            BOOL inherit, DWORD flags, LPVOID environment, LPCSTR directory, LPSTARTUPINFOA startup,
                            LPPROCESS_INFORMATION) {
        ++seen.calls;
        seen.applicationNull = application == nullptr;
        seen.commandLine = commandLine ? commandLine : "<null>";
        seen.commandLineIsCallers = commandLine == command.c_str();
        seen.processAttrNull = pa == nullptr;
        seen.threadAttrNull = ta == nullptr;
        if (pa) seen.process = *pa;
        if (ta) seen.thread = *ta;
        seen.inherit = inherit;
        seen.flags = flags;
        seen.environmentNull = environment == nullptr;
        seen.directoryNull = directory == nullptr;
        if (directory) seen.directory = directory;
        if (startup) seen.startup = *startup;
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    };

    EXPECT_FALSE(SystemCalls::RunAndWait(command, c.curDir, 1234, c.showState, c.creationFlags));

    ASSERT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.applicationNull);
    EXPECT_EQ(seen.commandLine, command);
    EXPECT_FALSE(seen.commandLineIsCallers);
    for (const SECURITY_ATTRIBUTES* attributes : {&seen.process, &seen.thread}) {
        EXPECT_EQ(attributes->nLength, sizeof(SECURITY_ATTRIBUTES));
        EXPECT_EQ(attributes->lpSecurityDescriptor, nullptr);
        EXPECT_EQ(attributes->bInheritHandle, FALSE);
    }
    EXPECT_FALSE(seen.processAttrNull);
    EXPECT_FALSE(seen.threadAttrNull);
    EXPECT_EQ(seen.inherit, FALSE);
    EXPECT_EQ(seen.flags, c.creationFlags);
    EXPECT_TRUE(seen.environmentNull);
    EXPECT_EQ(seen.directoryNull, c.curDir.empty());
    EXPECT_EQ(seen.directory, c.curDir);
    EXPECT_EQ(seen.startup.cb, sizeof(STARTUPINFOA));
    EXPECT_EQ(seen.startup.dwFlags, static_cast<DWORD>(STARTF_USESHOWWINDOW));
    EXPECT_EQ(seen.startup.wShowWindow, c.showState);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunAndWaitSeamTest,
                         ::testing::Values(RunArgumentsCase{"current_folder_hidden", "", SW_HIDE, 0},
                                           RunArgumentsCase{"given_folder_normal", "C:\\work dir", SW_SHOWNORMAL,
                                                            CREATE_NEW_CONSOLE},
                                           RunArgumentsCase{"minimized_low_priority", "D:\\", SW_SHOWMINNOACTIVE,
                                                            CREATE_NO_WINDOW | IDLE_PRIORITY_CLASS}),
                         [](const ::testing::TestParamInfo<RunArgumentsCase>& p) { return p.param.label; });

TEST(RunAndWaitHandlesTest, WaitsOnTheProcessHandleThenClosesBothHandles) {
    // Events stand in for the process and thread: the process one is never
    // signalled, so only the timeout can end the wait.
    const HANDLE process = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    const HANDLE thread = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(process, nullptr);
    ASSERT_NE(thread, nullptr);
    effects::Override guard;
    effects::Table& api = effects::current();
    api.createProcess = [&](LPCSTR, LPSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                            LPSTARTUPINFOA, LPPROCESS_INFORMATION information) {
        information->hProcess = process;
        information->hThread = thread;
        information->dwProcessId = 1;
        information->dwThreadId = 1;
        return TRUE;
    };

    const auto start = std::chrono::steady_clock::now();
    const bool started = SystemCalls::RunAndWait("anything.exe", "", 200, SW_HIDE, 0);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();

    EXPECT_TRUE(started);
    EXPECT_GE(elapsed, 150);
    EXPECT_LT(elapsed, 10000);
    DWORD flags = 0;
    const bool processStillOpen = GetHandleInformation(process, &flags) != FALSE;
    const bool threadStillOpen = GetHandleInformation(thread, &flags) != FALSE;
    EXPECT_FALSE(processStillOpen);
    EXPECT_FALSE(threadStillOpen);
    if (processStillOpen) CloseHandle(process);
    if (threadStillOpen) CloseHandle(thread);
}

// ---------------------------------------------------------------------------
// FileExists

struct FileExistsCase {
    const char* label;
    std::function<std::string(const TempDir&)> path;
    bool exists;
};

class FileExistsTest : public ::testing::TestWithParam<FileExistsCase> {};

TEST_P(FileExistsTest, AnswersWhetherAFileLengthCanBeRead) {
    TempDir temp{"ravlin_helpers"};
    writeTextFile(temp.file("present.txt"), "colour");
    writeTextFile(temp.file("empty.txt"), "");
    fs::create_directories(temp.file("folder"));
    EXPECT_EQ(SystemCalls::FileExists(GetParam().path(temp)), GetParam().exists);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileExistsTest,
    ::testing::Values(
        FileExistsCase{"existing_file", [](const TempDir& dir) { return dir.file("present.txt"); }, true},
        FileExistsCase{"empty_file", [](const TempDir& dir) { return dir.file("empty.txt"); }, true},
        FileExistsCase{"missing_file", [](const TempDir& dir) { return dir.file("absent.txt"); }, false},
        FileExistsCase{"missing_folder", [](const TempDir& dir) { return dir.file("nowhere\\present.txt"); }, false},
        FileExistsCase{"folder", [](const TempDir& dir) { return dir.file("folder"); }, false},
        FileExistsCase{"wildcard", [](const TempDir& dir) { return dir.file("pres*.txt"); }, false},
        FileExistsCase{"malformed_characters", [](const TempDir& dir) { return dir.file("bad<name>|.txt"); }, false},
        FileExistsCase{"empty_path", [](const TempDir&) { return std::string(); }, false},
        FileExistsCase{"embedded_nul", [](const TempDir& dir) { return dir.file("present.txt") + "\0.bak"s; }, false}),
    [](const ::testing::TestParamInfo<FileExistsCase>& p) { return p.param.label; });

TEST(FileExistsLockedTest, FileHeldOpenWithoutSharingStillExists) {
    TempDir temp{"ravlin_helpers"};
    const std::string path = temp.file("locked.txt");
    writeTextFile(path, "in use");
    const HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const bool exists = SystemCalls::FileExists(path);
    CloseHandle(held);
    EXPECT_TRUE(exists);
}

// ---------------------------------------------------------------------------
// Device, version and folders

TEST(GetNumColorsTest, IsTwoToThePlanesTimesBitsOfTheDevice) {
    const HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    ASSERT_NE(memory, nullptr);
    for (HDC dc : {screen, memory}) {
        const int exponent = GetDeviceCaps(dc, PLANES) * GetDeviceCaps(dc, BITSPIXEL);
        ASSERT_GT(exponent, 0);
        ASSERT_LT(exponent, 64);
        // An integer power guards against int overflow at 32 bits per pixel.
        const float expected = static_cast<float>(std::uint64_t{1} << exponent);
        EXPECT_EQ(SystemCalls::GetNumColors(dc), expected) << "exponent " << exponent;
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

TEST(GetWindowsVersionTest, MatchesGetVersionExA) {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ASSERT_TRUE(GetVersionExA(&info));
#pragma GCC diagnostic pop
    const SystemCalls::WinVersion version = SystemCalls::GetWindowsVersion();
    EXPECT_EQ(version.MajorVersion, static_cast<std::int32_t>(info.dwMajorVersion));
    EXPECT_EQ(version.MinorVersion, static_cast<std::int32_t>(info.dwMinorVersion));
    EXPECT_EQ(version.PlatformId, static_cast<std::int32_t>(info.dwPlatformId));
    EXPECT_GT(version.MajorVersion, 0);
    EXPECT_EQ(version.PlatformId, VER_PLATFORM_WIN32_NT);
}

TEST(SystemFoldersTest, MatchTheApiAndExist) {
    char system[MAX_PATH + 1] = {};
    char windows[MAX_PATH + 1] = {};
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    ASSERT_GT(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    const std::string systemDir = SystemCalls::GetSystemDir();
    const std::string windowsDir = SystemCalls::GetWindowsDir();
    EXPECT_EQ(systemDir, system);
    EXPECT_EQ(windowsDir, windows);
    // No stray terminators carried over from the fixed-size buffers.
    EXPECT_EQ(systemDir.find('\0'), std::string::npos);
    EXPECT_EQ(windowsDir.find('\0'), std::string::npos);
    EXPECT_TRUE(isDirectory(systemDir));
    EXPECT_TRUE(isDirectory(windowsDir));
}

struct SpecialFolderCase {
    const char* label;
    int csidl;
    // Empty when the folder has no file-system path.
    std::function<std::string()> expected;
};

class GetSpecialFolderTest : public ::testing::TestWithParam<SpecialFolderCase> {};

TEST_P(GetSpecialFolderTest, GivesTheFolderWithATrailingBackslashOrNothing) {
    const std::string folder = SystemCalls::GetSpecialFolder(GetParam().csidl, nullptr);
    const std::string expected = GetParam().expected();
    EXPECT_EQ(lower(folder), lower(expected));
    if (!expected.empty()) {
        EXPECT_EQ(folder.back(), '\\');
        EXPECT_EQ(folder.find('\0'), std::string::npos);
        EXPECT_TRUE(isDirectory(folder)) << folder;
    }
}

std::string shellPath(int csidl) {
    char path[MAX_PATH + 1] = {};
    if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return "?";
    return std::string(path) + "\\";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GetSpecialFolderTest,
    ::testing::Values(SpecialFolderCase{"windows", CSIDL_WINDOWS, [] { return SystemCalls::GetWindowsDir() + "\\"; }},
                      SpecialFolderCase{"system", CSIDL_SYSTEM, [] { return SystemCalls::GetSystemDir() + "\\"; }},
                      SpecialFolderCase{"application_data", CSIDL_APPDATA, [] { return shellPath(CSIDL_APPDATA); }},
                      SpecialFolderCase{"drives_are_virtual", CSIDL_DRIVES, [] { return std::string(); }},
                      SpecialFolderCase{"control_panel_is_virtual", CSIDL_CONTROLS, [] { return std::string(); }},
                      SpecialFolderCase{"unknown_csidl", 0xFE, [] { return std::string(); }}),
    [](const ::testing::TestParamInfo<SpecialFolderCase>& p) { return p.param.label; });

// ---------------------------------------------------------------------------
// win.ini and System.ini

struct IniFileCase {
    const char* label;
    std::function<void(const std::string&, const char*, const char*)> write;
    std::function<std::string(const std::string&, const std::string&)> read;
};

class IniTest : public ::testing::TestWithParam<IniFileCase> {
protected:
    void SetUp() override { section = uniqueName("RavlinHelpersTest"); }
    void TearDown() override {
        GetParam().write(section, nullptr, nullptr);
        EXPECT_EQ(GetParam().read(section, "Colour"), "unknown") << "section left behind";
    }
    std::string section;
};

TEST_P(IniTest, ReadsValuesAndCallsMissingOrEmptyOnesUnknown) {
    const std::string longValue(300, 'v');
    GetParam().write(section, "Colour", "Red");
    GetParam().write(section, "Empty", "");
    GetParam().write(section, "Long", longValue.c_str());

    EXPECT_EQ(GetParam().read(section, "Colour"), "Red");
    EXPECT_EQ(GetParam().read(section, "Empty"), "unknown");
    EXPECT_EQ(GetParam().read(section, "Missing"), "unknown");
    EXPECT_EQ(GetParam().read(section + "_absent", "Colour"), "unknown");
    EXPECT_EQ(GetParam().read(section, "Long"), longValue.substr(0, 254));
}

INSTANTIATE_TEST_SUITE_P(
    Files, IniTest,
    ::testing::Values(IniFileCase{"win_ini",
                                  [](const std::string& section, const char* key, const char* value) {
                                      WriteProfileStringA(section.c_str(), key, value);
                                  },
                                  &SystemCalls::ReadWinIni},
                      IniFileCase{"system_ini",
                                  [](const std::string& section, const char* key, const char* value) {
                                      WritePrivateProfileStringA(section.c_str(), key, value, "System.ini");
                                  },
                                  &SystemCalls::ReadSystemIni}),
    [](const ::testing::TestParamInfo<IniFileCase>& p) { return p.param.label; });

// ---------------------------------------------------------------------------
// SetRadioMenuItem

struct MenuItem {
    UINT type = 0;
    UINT state = 0;
    UINT id = 0;
    std::string text;
};

MenuItem readMenuItem(HMENU menu, UINT position) {
    char text[256] = {};
    MENUITEMINFOA info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = sizeof(text);
    MenuItem item;
    if (!GetMenuItemInfoA(menu, position, TRUE, &info)) return item;
    item.type = info.fType;
    item.state = info.fState;
    item.id = info.wID;
    item.text = text;
    return item;
}

bool operator==(const MenuItem& a, const MenuItem& b) {
    return a.type == b.type && a.state == b.state && a.id == b.id && a.text == b.text;
}

std::ostream& operator<<(std::ostream& out, const MenuItem& item) {
    return out << "{type=" << item.type << " state=" << item.state << " id=" << item.id << " text=\"" << item.text
               << "\"}";
}

// Menu bar "Colours" (Red, Green [checked], Blue) and "Help" (About, Index).
HMENU makeMenuBar() {
    const HMENU colours = CreatePopupMenu();
    AppendMenuA(colours, MF_STRING, 101, "&Red");
    AppendMenuA(colours, MF_STRING | MF_CHECKED, 102, "&Green");
    AppendMenuA(colours, MF_STRING, 103, "&Blue");
    const HMENU help = CreatePopupMenu();
    AppendMenuA(help, MF_STRING, 201, "&About");
    AppendMenuA(help, MF_STRING, 202, "&Index");
    const HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(colours), "&Colours");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
    return bar;
}

std::vector<MenuItem> allItems(HMENU menu) {
    std::vector<MenuItem> items;
    const int count = GetMenuItemCount(menu);
    items.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) items.push_back(readMenuItem(menu, static_cast<UINT>(i)));
    return items;
}

class SetRadioMenuItemTest : public ::testing::TestWithParam<UINT> {};

TEST_P(SetRadioMenuItemTest, RestylesOnlyTheChosenItemOfTheFirstDropDown) {
    Windows windows;
    const HWND owner = windows.make(WS_OVERLAPPEDWINDOW, 50, 50, 300, 200, makeMenuBar());
    ASSERT_NE(owner, nullptr);
    const HMENU colours = GetSubMenu(GetMenu(owner), 0);
    const HMENU help = GetSubMenu(GetMenu(owner), 1);
    const std::vector<MenuItem> coloursBefore = allItems(colours);
    const std::vector<MenuItem> helpBefore = allItems(help);
    const UINT position = GetParam();

    SystemCalls::SetRadioMenuItem(owner, "Sixteen colours", position);

    const std::vector<MenuItem> coloursAfter = allItems(colours);
    ASSERT_EQ(coloursAfter.size(), coloursBefore.size());
    for (std::size_t i = 0; i < coloursAfter.size(); ++i) {
        if (i != position) {
            EXPECT_EQ(coloursAfter[i], coloursBefore[i]) << "item " << i;
            continue;
        }
        EXPECT_NE(coloursAfter[i].type & MFT_RADIOCHECK, 0u);
        EXPECT_EQ(coloursAfter[i].type & ~static_cast<UINT>(MFT_RADIOCHECK), 0u) << "should stay a plain string item";
        EXPECT_EQ(coloursAfter[i].text, "Sixteen colours");
        EXPECT_EQ(coloursAfter[i].state, coloursBefore[i].state) << "check mark must be kept";
        EXPECT_EQ(coloursAfter[i].id, coloursBefore[i].id);
    }
    EXPECT_EQ(allItems(help), helpBefore);
}

INSTANTIATE_TEST_SUITE_P(Positions, SetRadioMenuItemTest, ::testing::Values(0u, 1u, 2u, 3u));

TEST(SetRadioMenuItemWithoutMenuTest, IsHarmlessForAWindowWithoutMenuBar) {
    Windows windows;
    const HWND owner = windows.make(WS_OVERLAPPEDWINDOW, 50, 50, 300, 200);
    ASSERT_NE(owner, nullptr);
    SystemCalls::SetRadioMenuItem(owner, "Anything", 0);
    SystemCalls::SetRadioMenuItem(nullptr, "Anything", 0);
    EXPECT_EQ(GetMenu(owner), nullptr);
}

// ---------------------------------------------------------------------------
// Twips and SetFormTopmost

struct TwipsCase {
    double twips;
    double twipsPerPixel;
    int pixels;
};

std::ostream& operator<<(std::ostream& out, const TwipsCase& c) {
    return out << c.twips << " twips at " << c.twipsPerPixel << " per pixel";
}

class TwipsToPixelsTest : public ::testing::TestWithParam<TwipsCase> {};

TEST_P(TwipsToPixelsTest, RoundsHalvesToEvenInEveryRoundingMode) {
    const TwipsCase& c = GetParam();
    const int previous = std::fegetround();
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        const int pixels = GeneralCalls::twipsToPixels(c.twips, c.twipsPerPixel);
        std::fesetround(previous);
        EXPECT_EQ(pixels, c.pixels) << c.twips << " / " << c.twipsPerPixel << " mode " << mode;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwipsToPixelsTest,
                         ::testing::Values(TwipsCase{0.0, 15.0, 0}, TwipsCase{1500.0, 15.0, 100},
                                           TwipsCase{7.5, 15.0, 0},                                   // 0.5
                                           TwipsCase{22.5, 15.0, 2},                                  // 1.5
                                           TwipsCase{37.5, 15.0, 2},                                  // 2.5
                                           TwipsCase{52.5, 15.0, 4},                                  // 3.5
                                           TwipsCase{-7.5, 15.0, 0},                                  // -0.5
                                           TwipsCase{-22.5, 15.0, -2},                                // -1.5
                                           TwipsCase{-37.5, 15.0, -2},                                // -2.5
                                           TwipsCase{1507.0, 15.0, 100},                              // 100.47
                                           TwipsCase{1508.0, 15.0, 101},                              // 100.53
                                           TwipsCase{-1508.0, 15.0, -101}, TwipsCase{30.0, 12.0, 2},  // 2.5
                                           TwipsCase{42.0, 12.0, 4},                                  // 3.5
                                           TwipsCase{1440.0, 1440.0 / 168.0, 168}));

TEST(ScreenTwipsPerPixelTest, Is1440OverTheScreenDpi) {
    const HDC screen = GetDC(nullptr);
    const int dpiX = GetDeviceCaps(screen, LOGPIXELSX);
    const int dpiY = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    ASSERT_GT(dpiX, 0);
    ASSERT_GT(dpiY, 0);
    const GeneralCalls::TwipsPerPixel tpp = GeneralCalls::screenTwipsPerPixel();
    EXPECT_DOUBLE_EQ(tpp.x, 1440.0 / dpiX);
    EXPECT_DOUBLE_EQ(tpp.y, 1440.0 / dpiY);
}

// The form under test starts hidden; a visible, active window it must not
// take the focus from is shared by a suite, because under Wine without a
// window manager removing an active window stalls for two seconds.
class TopmostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        anchor = CreateWindowExA(0, testWindowClass(), "ravlin helper anchor", WS_POPUP | WS_VISIBLE, 400, 300, 200,
                                 150, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        pumpMessages();
    }
    static void TearDownTestSuite() {
        if (anchor != nullptr) DestroyWindow(anchor);
        anchor = nullptr;
        pumpMessages();
    }

    void SetUp() override {
        ASSERT_NE(anchor, nullptr);
        SetForegroundWindow(anchor);
        SetActiveWindow(anchor);
        pumpMessages();
        ASSERT_EQ(GetForegroundWindow(), anchor);
        form = windows.make(WS_OVERLAPPEDWINDOW, 100, 120, 320, 240);
        ASSERT_NE(form, nullptr);
        ASSERT_FALSE(IsWindowVisible(form));
        foregroundBefore = GetForegroundWindow();
        activeBefore = GetActiveWindow();
        rectBefore = windowRect(form);
    }

    bool isTopmost() const { return (GetWindowLongPtrA(form, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

    void expectShownInPlaceWithoutActivation() {
        pumpMessages();
        EXPECT_TRUE(IsWindowVisible(form));
        const RECT after = windowRect(form);
        EXPECT_TRUE(sameRect(after, rectBefore))
            << "moved to " << after.left << "," << after.top << "-" << after.right << "," << after.bottom;
        EXPECT_EQ(GetForegroundWindow(), foregroundBefore);
        EXPECT_EQ(GetActiveWindow(), activeBefore);
        EXPECT_NE(GetActiveWindow(), form);
    }

    static inline HWND anchor = nullptr;
    Windows windows;
    HWND form = nullptr;
    HWND foregroundBefore = nullptr;
    HWND activeBefore = nullptr;
    RECT rectBefore{};
};

struct TopmostCase {
    const char* label;
    std::int16_t topmost;
    bool expectTopmost;
};

class SetFormTopmostTest : public TopmostTest, public ::testing::WithParamInterface<TopmostCase> {};

TEST_P(SetFormTopmostTest, ShowsWithoutActivatingAndSetsTheZOrderBand) {
    GeneralCalls::SetFormTopmost(form, GetParam().topmost);
    EXPECT_EQ(isTopmost(), GetParam().expectTopmost);
    expectShownInPlaceWithoutActivation();
}

INSTANTIATE_TEST_SUITE_P(Cases, SetFormTopmostTest,
                         ::testing::Values(TopmostCase{"one", 1, true}, TopmostCase{"minus_one", -1, true},
                                           TopmostCase{"largest", 32767, true}, TopmostCase{"smallest", -32768, true},
                                           TopmostCase{"zero", 0, false}),
                         [](const ::testing::TestParamInfo<TopmostCase>& p) { return p.param.label; });

TEST_F(TopmostTest, ZeroTakesATopmostFormOutOfTheTopmostBand) {
    GeneralCalls::SetFormTopmost(form, 1);
    ASSERT_TRUE(isTopmost());
    GeneralCalls::SetFormTopmost(form, 0);
    EXPECT_FALSE(isTopmost());
    expectShownInPlaceWithoutActivation();
}

struct ScaleCase {
    const char* label;
    GeneralCalls::TwipsPerPixel twipsPerPixel;
};

class SetFormTopmostScaleTest : public TopmostTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(SetFormTopmostScaleTest, KeepsTheGeometryAtAnyTwipsPerPixel) {
    GeneralCalls::SetFormTopmost(form, 1, GetParam().twipsPerPixel);
    EXPECT_TRUE(isTopmost());
    expectShownInPlaceWithoutActivation();
}

INSTANTIATE_TEST_SUITE_P(Scales, SetFormTopmostScaleTest,
                         ::testing::Values(ScaleCase{"dpi_96", {15.0, 15.0}}, ScaleCase{"dpi_120", {12.0, 12.0}},
                                           ScaleCase{"dpi_168_inexact", {1440.0 / 168.0, 1440.0 / 168.0}},
                                           ScaleCase{"different_axes", {15.0, 12.0}}),
                         [](const ::testing::TestParamInfo<ScaleCase>& p) { return p.param.label; });

}  // namespace
