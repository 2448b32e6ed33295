#pragma once

namespace platform::native {

// Ends the calling process with status as its exit status the way std::exit does: the C
// library's exit handlers and the destructors of static objects run, open C streams are flushed;
// it does not return. On Windows the status is the process's exit code as it is (-1 is
// 0xFFFFFFFF), on Linux its low eight bits (-1 is 255).
[[noreturn]] void endProcess(int status);

} // namespace platform::native
