#include "system_calls.h"

#include "effects.h"
#include "handles.h"
#include "late_bound.h"

#include <mmsystem.h>
#include <objbase.h>

#include <cmath>
#include <cstddef>
#include <utility>

namespace SystemCalls {
namespace {

// Fixed-size buffers filled by the API hold a C string; anything after the
// terminator (padding, stale bytes) is not part of the answer.
std::string upToFirstNul(const std::string& buffer) {
    const std::size_t end = buffer.find('\0');
    return end == std::string::npos ? buffer : buffer.substr(0, end);
}

// Without this a probe of an empty removable drive could pop up a
// "no disk" system box instead of just failing.
class QuietCriticalErrors {
public:
    QuietCriticalErrors() noexcept { SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_); }
    ~QuietCriticalErrors() { SetThreadErrorMode(previous_, nullptr); }
    QuietCriticalErrors(const QuietCriticalErrors&) = delete;
    QuietCriticalErrors& operator=(const QuietCriticalErrors&) = delete;

private:
    DWORD previous_ = 0;
};

// Older programs hand SetMenuItemInfoA the pre-Windows-2000 structure size,
// which stops just before hbmpItem. On 64-bit no such old size ever shipped,
// so the full structure is described there.
#if defined(_WIN64)
constexpr UINT kMenuItemInfoSize = sizeof(MENUITEMINFOA);
#else
static_assert(offsetof(MENUITEMINFOA, hbmpItem) == 44, "classic MENUITEMINFOA layout");
constexpr UINT kMenuItemInfoSize = 44;
#endif

constexpr FILEOP_FLAGS kMoveFlags = static_cast<FILEOP_FLAGS>(FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR);
static_assert(kMoveFlags == 532);

constexpr UINT kDirBufferSize = 145;
constexpr DWORD kIniBufferSize = 255;

}  // namespace

std::int32_t ShellOpen(const std::string& target) {
    const HINSTANCE result =
        effects::current().shellExecute(GetDesktopWindow(), "Open", target.c_str(), "", "", SW_SHOWNORMAL);
    return static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(result));
}

float GetNumColors(HDC hdc) {
    const int planes = GetDeviceCaps(hdc, PLANES);
    const int bits = GetDeviceCaps(hdc, BITSPIXEL);
    // 2 to a whole power, exactly; pow would bring in a general power
    // routine for it.
    return static_cast<float>(std::ldexp(1.0, planes * bits));
}

bool FileExists(const std::string& path) {
    // c_str() would silently check a shorter path.
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    QuietCriticalErrors quiet;
    // Attribute-only access succeeds even on files others hold open without
    // sharing. A folder cannot be opened this way (no backup semantics), so
    // it has no length and counts as absent.
    const util::UniqueKernelHandle file(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    LARGE_INTEGER length{};
    return GetFileSizeEx(file.get(), &length) != FALSE;
}

WinVersion GetWindowsVersion() {
    static_assert(sizeof(OSVERSIONINFOA) == 148);
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = 148;
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    GetVersionExA(&info);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    return WinVersion{static_cast<std::int32_t>(info.dwMajorVersion), static_cast<std::int32_t>(info.dwMinorVersion),
                      static_cast<std::int32_t>(info.dwPlatformId)};
}

// The shell is loaded when a routine first needs it, not at the start.
BOOL pathFromIdList(PCIDLIST_ABSOLUTE pidl, char* path) {
    static const auto call = util::lateBound<decltype(&::SHGetPathFromIDListA)>("shell32.dll", "SHGetPathFromIDListA");
    return call ? call(pidl, path) : FALSE;
}

std::string GetSpecialFolder(int csidl, HWND hwnd) {
    static const auto location =
        util::lateBound<decltype(&::SHGetSpecialFolderLocation)>("shell32.dll", "SHGetSpecialFolderLocation");
    PIDLIST_ABSOLUTE raw = nullptr;
    const HRESULT hr = location ? location(hwnd, csidl, &raw) : E_NOTIMPL;
    const util::UniqueItemIdList pidl(raw);
    if (hr != 0) return "";
    std::string buffer(260, ' ');
    if (!pathFromIdList(pidl.get(), buffer.data())) return "";
    return upToFirstNul(buffer) + "\\";
}

std::string GetSystemDir() {
    std::string buffer(kDirBufferSize, '\0');
    const UINT length = GetSystemDirectoryA(buffer.data(), kDirBufferSize);
    if (length == 0 || length > kDirBufferSize) return "";
    return buffer.substr(0, length);
}

std::string GetWindowsDir() {
    std::string buffer(kDirBufferSize, '\0');
    const UINT length = GetWindowsDirectoryA(buffer.data(), kDirBufferSize);
    // A result of at least the buffer size is the size needed, and the
    // buffer then holds no dependable text.
    if (length == 0 || length >= kDirBufferSize) return "";
    return upToFirstNul(buffer);
}

void SetRadioMenuItem(HWND menuOwner, const std::string& caption, UINT position) {
    const HMENU bar = GetMenu(menuOwner);
    const HMENU sub = GetSubMenu(bar, 0);
    std::string text = caption;  // dwTypeData is a non-const pointer
    MENUITEMINFOA info{};
    info.cbSize = kMenuItemInfoSize;
    info.fMask = MIIM_TYPE;
    info.fType = MFT_RADIOCHECK;
    info.dwTypeData = text.data();
    SetMenuItemInfoA(sub, position, TRUE, &info);
}

std::string ReadWinIni(const std::string& section, const std::string& key) {
    std::string buffer(kIniBufferSize, '\0');
    const DWORD length = GetProfileStringA(section.c_str(), key.c_str(), "", buffer.data(), kIniBufferSize);
    if (length == 0) return "unknown";
    return upToFirstNul(buffer);
}

std::string ReadSystemIni(const std::string& section, const std::string& key) {
    std::string buffer(kIniBufferSize, '\0');
    const DWORD length =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer.data(), kIniBufferSize, "System.ini");
    if (length == 0) return "unknown";
    return upToFirstNul(buffer);
}

std::int32_t MoveFiles(const std::vector<std::string>& list, const std::string& destination) {
    std::string source;
    for (const std::string& item : list) {
        source += item;
        source += '\0';
    }
    source += '\0';
    // pTo is parsed as a NUL-separated list as well, so it needs the same
    // double terminator; c_str() supplies the second one.
    std::string target = destination;
    target += '\0';

    SHFILEOPSTRUCTA operation{};
    operation.hwnd = nullptr;
    operation.wFunc = FO_MOVE;
    operation.pFrom = source.c_str();
    operation.pTo = target.c_str();
    operation.fFlags = kMoveFlags;
    return static_cast<std::int32_t>(effects::current().shFileOperation(&operation));
}

std::string BrowseFolder(HWND hwnd) {
    BROWSEINFOA info{};
    info.hwndOwner = hwnd;
    info.pidlRoot = nullptr;
    info.pszDisplayName = nullptr;
    info.lpszTitle = "Select your directory";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    const util::UniqueItemIdList pidl(effects::current().shBrowseForFolder(&info));
    std::string buffer(512, ' ');
    if (pidl && pathFromIdList(pidl.get(), buffer.data())) return upToFirstNul(buffer);
    return "";
}

bool RunAndWait(const std::string& cmdLine, const std::string& curDir, std::uint32_t timeoutMs, std::uint16_t showState,
                std::uint32_t creationFlags) {
    SECURITY_ATTRIBUTES processAttributes{};
    processAttributes.nLength = static_cast<DWORD>(sizeof(SECURITY_ATTRIBUTES));
    processAttributes.lpSecurityDescriptor = nullptr;
    processAttributes.bInheritHandle = FALSE;
    SECURITY_ATTRIBUTES threadAttributes = processAttributes;

    STARTUPINFOA startup{};
    startup.cb = static_cast<DWORD>(sizeof(STARTUPINFOA));
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = showState;

    PROCESS_INFORMATION process{};
    // CreateProcessA may write into the command line it is given.
    std::string commandLine = cmdLine;
    // An empty folder would make CreateProcessA fail; "no folder" is the
    // natural reading, i.e. inherit the caller's current folder.
    const LPCSTR directory = curDir.empty() ? nullptr : curDir.c_str();
    if (!effects::current().createProcess(nullptr, commandLine.data(), &processAttributes, &threadAttributes, FALSE,
                                          creationFlags, nullptr, directory, &startup, &process)) {
        return false;
    }
    const util::UniqueKernelHandle processHandle(process.hProcess);
    const util::UniqueKernelHandle threadHandle(process.hThread);
    WaitForSingleObject(processHandle.get(), timeoutMs);
    return true;
}

}  // namespace SystemCalls
