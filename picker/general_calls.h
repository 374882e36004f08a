// Path-text helpers and small window/sound conveniences for ravlin.
#pragma once

#include "win.h"

#include <cstdint>
#include <string>

namespace GeneralCalls {

// The three path helpers share one backward scan: n is the length of the
// text with leading and trailing spaces removed, and positions n, n-1, ..., 1
// of the untouched text are searched for the separator. With leading spaces
// the last characters of the text are therefore never looked at.

// Text after the last '\' (the whole text when there is none).
std::string GetFileName(const std::string& text);
// Text up to and including the last '\' ("" when there is none).
std::string GetFolderPath(const std::string& text);
// Text before the last '.'; "" when the '.' is the first character; the text
// unchanged when there is no '.'.
std::string RemoveExtension(const std::string& text);

// Folder part of an executable path, always ending in '\' ("C:\x.exe" gives
// "C:\"); "" for a bare file name.
std::string appFolderOf(const std::string& exePath);
// appFolderOf the running program's executable.
std::string AppFolder();

// Plays AppFolder() + "Sounds\" + name; wait == -1 waits for the end of the
// sound, any other value returns at once. Returns sndPlaySoundA's result.
std::int32_t PlaySoundFile(const std::string& name, std::int16_t wait);

struct TwipsPerPixel {
    double x;
    double y;
};

// 1440 / the screen's logical pixels per inch, for each axis.
TwipsPerPixel screenTwipsPerPixel();

// twips / twipsPerPixel rounded to the nearest integer, halves to even,
// independent of the floating-point rounding mode.
int twipsToPixels(double twips, double twipsPerPixel);

// Makes a top-level window topmost (topmost != 0) or not, showing it without
// activating it and keeping its position and size (after the round trip
// through twips).
void SetFormTopmost(HWND hwnd, std::int16_t topmost, TwipsPerPixel twipsPerPixel);
void SetFormTopmost(HWND hwnd, std::int16_t topmost);

}  // namespace GeneralCalls
