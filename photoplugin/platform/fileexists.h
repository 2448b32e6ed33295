#pragma once

#include <string>

namespace platform::native {

// True exactly when a file or directory exists at path (PathFileExistsW). Paths join their parts
// with kPathSeparator (paths.h); on Linux a backslash is an ordinary character of a file name.
bool fileExists(const std::u16string &path);

} // namespace platform::native
