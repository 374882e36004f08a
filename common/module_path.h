// Where the running program's own file is.
#pragma once

#include <string>

namespace util {

// The full path of the program's .exe, however long; "" when the system
// cannot say.
std::string modulePath();

}  // namespace util
