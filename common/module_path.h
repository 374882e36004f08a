// Where the running program's own file is.
#pragma once

#include <string>

namespace util {

// The full path of the program's .exe, however long; "" when the system
// cannot say.
std::string modulePath();

// The same in UTF-16, exactly as the file system names it: the ANSI form
// turns every character outside the ANSI code page into "?", so a program in
// a folder named in another script could not open its own files through it.
std::wstring modulePathW();

}  // namespace util
