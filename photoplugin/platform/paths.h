#pragma once

#include <cstddef>

namespace platform {

// Separator of file-system paths in the Qt-free code. Registry key paths and version
// sub-block paths are not file-system paths and keep "\" everywhere.
#ifdef _WIN32
constexpr char16_t kPathSeparator = u'\\';
#else
constexpr char16_t kPathSeparator = u'/';
#endif

// The classic maximum path length, in UTF-16 code units including the terminating zero.
constexpr std::size_t kMaxPath = 260;

} // namespace platform
