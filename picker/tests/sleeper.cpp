// Child program for the RunAndWait tests: sleeper.exe <milliseconds> <marker>
// Sleeps, then reports how it was started (show state, startup flags,
// current folder) in the marker file. The report is written under another
// name and renamed, so a reader never sees a half-written marker.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    Sleep(static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)));

    STARTUPINFOA startup{};
    startup.cb = static_cast<DWORD>(sizeof(startup));
    GetStartupInfoA(&startup);
    char folder[MAX_PATH + 1] = {};
    GetCurrentDirectoryA(MAX_PATH, folder);

    const std::string marker = argv[2];
    const std::string partial = marker + ".partial";
    FILE* out = std::fopen(partial.c_str(), "wb");
    if (out == nullptr) return 3;
    std::fprintf(out, "show=%u\nflags=%lu\ncwd=%s\n", static_cast<unsigned>(startup.wShowWindow),
                 static_cast<unsigned long>(startup.dwFlags), folder);
    std::fclose(out);
    return MoveFileExA(partial.c_str(), marker.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
