#pragma once

#include <cstddef>
#include <string_view>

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

// True when path names a place without the help of a working directory: on Windows a drive
// letter, a colon and a separator (C:\ or C:/) or two separators and a name (UNC: \\server\share,
// \\?\C:\); elsewhere a leading "/". So x, ..\x, C:x (the drive's own working directory) and
// \x (the working drive's root) are not.
inline bool isAbsolutePath(std::u16string_view path)
{
#ifdef _WIN32
    const auto separator = [](char16_t c) { return c == u'\\' || c == u'/'; };
    const auto letter = [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    };
    if (path.size() >= 3 && letter(path[0]) && path[1] == u':' && separator(path[2]))
        return true;
    return path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]);
#else
    return !path.empty() && path[0] == u'/';
#endif
}

} // namespace platform
