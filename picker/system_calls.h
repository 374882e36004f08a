// Thin, stateless wrappers over Win32 calls used by the ravlin colour picker.
//
// Calls whose effect leaves the process (launching documents, playing
// sounds, starting programs, moving files, the modal folder browser) go
// through the effects table so that tests can record them instead of acting.
#pragma once

#include "win.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace SystemCalls {

struct WinVersion {
    std::int32_t MajorVersion;
    std::int32_t MinorVersion;
    std::int32_t PlatformId;
};

// ShellExecuteA "Open" on target, owned by the desktop window; returns the
// instance value unchanged (>32 success, otherwise an error code).
std::int32_t ShellOpen(const std::string& target);

// 2^(planes * bits per pixel) of the device context.
float GetNumColors(HDC hdc);

// True when the length of the file can be read. Folders, missing files and
// malformed paths give false; never throws.
bool FileExists(const std::string& path);

WinVersion GetWindowsVersion();

// Path of a shell folder with a trailing backslash, or "" for a folder that
// has no file-system path (e.g. CSIDL_DRIVES) or an unknown CSIDL.
std::string GetSpecialFolder(int csidl, HWND hwnd);

// "" when the path cannot be read or would not fit in 145 characters.
std::string GetSystemDir();
std::string GetWindowsDir();

// Turns item `position` of the first drop-down of the owner's menu bar into
// a radio-check item with the given caption. Failures are ignored.
void SetRadioMenuItem(HWND menuOwner, const std::string& caption, UINT position);

// Value of key in win.ini / System.ini, or "unknown" when missing or empty.
// Values are truncated to 254 characters.
std::string ReadWinIni(const std::string& section, const std::string& key);
std::string ReadSystemIni(const std::string& section, const std::string& key);

// Moves every path in list to destination silently, creating the folder
// without asking. Returns SHFileOperationA's result (0 on success).
std::int32_t MoveFiles(const std::vector<std::string>& list, const std::string& destination);

// Modal "Select your directory" browser; "" when cancelled or when the choice
// is not a file-system folder.
std::string BrowseFolder(HWND hwnd);

// Starts cmdLine and waits up to timeoutMs (INFINITE allowed) for it to end.
// An empty curDir starts the program in the caller's current folder.
// False only when the process could not be started.
bool RunAndWait(const std::string& cmdLine, const std::string& curDir, std::uint32_t timeoutMs, std::uint16_t showState,
                std::uint32_t creationFlags);

}  // namespace SystemCalls
