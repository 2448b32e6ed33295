#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::native {

// The platform's splitter: CommandLineToArgvW on Windows, splitWindowsCommandLine
// (formats/cmdline.h) elsewhere. An empty text gives the running executable's path as the one
// argument, as on Windows.
std::vector<std::u16string> splitCommandLine(std::u16string_view text);

} // namespace platform::native
