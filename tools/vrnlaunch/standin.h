#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What the stand-in takes from its system. It links no Qt, so on Windows it runs alone, as the
// suite's launcher does.
namespace standin {

// What the stand-in inherited beyond its standard input, output and error, looked for before it
// opens anything of its own: on Linux the open descriptors above 2; on Windows nothing is listed
// (the platform tests' probe checks there that no handle is inherited).
std::vector<int> inheritedDescriptors();

// The current directory with the system's separators, as UTF-16; empty when it cannot be read.
std::u16string workingDirectory();

// The file that PHOTOPLUGIN_LAUNCHER_RECORD names (on Windows read as wide text, on Linux as
// bytes); nothing when the variable is unset or empty.
std::optional<std::filesystem::path> recordPath();

} // namespace standin
