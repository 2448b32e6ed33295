#pragma once

// The process start shared by the Linux backends of process.h and detachedprocess.h.

#include <string>
#include <vector>

namespace platform::native {

// Starts arguments[0] (taken relative to the current directory unless absolute) with the UTF-8
// arguments as its argument list, as startProcess does: in workingDirectory (empty: the
// caller's), with the caller's environment, no descriptor beyond 0, 1 and 2, in a session of its
// own and re-parented so it leaves no zombie. True once the program runs; false when the list
// is empty, its first entry is empty, an entry holds a NUL or the start fails. The two children
// of the start run on 32 KiB of the calling thread's stack.
bool startProcessFromArguments(std::vector<std::string> arguments,
                               const std::string &workingDirectory);

} // namespace platform::native
