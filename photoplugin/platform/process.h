#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

// The longest command line a process can be started with, in UTF-16 code units with the
// terminating zero (CreateProcessW's limit).
constexpr std::size_t kMaxCommandLine = 32767;

} // namespace platform

namespace platform::native {

// Starts the program named by the first of arguments, with the others as its arguments, in
// workingDirectory (empty: the caller's), without a window, with the caller's environment and no
// inherited handles beyond standard input, output and error. commandLine is arguments written as
// one line by the Windows rules (joinCommandLine, formats/cmdline.h), so that splitting it gives
// them back: Windows starts the line (CreateProcessW takes nothing else), Linux the list as it
// is, without splitting the line again. The module passes an absolute path; a bare name is
// searched for only on Windows (CreateProcessW's search, ".exe" added when the name has no
// extension), the Linux backend takes it relative to the current directory. The child is
// independent: the caller never waits for it and it leaves no zombie.
// Returns true once the program runs, false when it could not be started (missing, not
// executable, bad working directory, a NUL in the line or an argument, which would end it early,
// or a line over kMaxCommandLine, which is never cut);
// the failure is known before the call returns.
bool startProcess(const std::u16string &commandLine, const std::vector<std::u16string> &arguments,
                  const std::u16string &workingDirectory);

} // namespace platform::native
