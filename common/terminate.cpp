// An exception that nothing catches ends the program at once. GCC's default
// handler first writes the exception's demangled type name to the console,
// which a window program does not have, and brings the whole C++ demangler
// (some 50 KB) into every program to do so; this definition takes its place
// when the program is linked.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
