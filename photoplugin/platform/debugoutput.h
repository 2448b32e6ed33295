#pragma once

#include <string>

namespace platform::native {

// Writes one diagnostic text for a debugger or log watcher: OutputDebugStringW on Windows, the
// system log at debug priority on Linux. Never fails visibly.
void writeDebugOutput(const std::u16string &text);

} // namespace platform::native
