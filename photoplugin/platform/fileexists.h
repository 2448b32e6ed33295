#pragma once

#include <string>

namespace platform::native {

// True exactly when a file or directory exists at path (PathFileExistsW). Linux: a backslash
// in path is a directory separator, as the module builds its paths with backslashes.
bool fileExists(const std::u16string &path);

} // namespace platform::native
