#pragma once

#include <string>
#include <vector>

namespace platform::native {

// The running program's arguments, its name first, as UTF-16. Windows: the process's wide
// command line split by CommandLineToArgvW (main's argv holds them in the ANSI code page, which
// cannot hold every file name); argc and argv are not used. Linux: argv, read as UTF-8.
std::vector<std::u16string> programArguments(int argc, char **argv);

} // namespace platform::native
