#include "platform/moduleinfo.h"

#include "formats/utf.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#ifndef PHOTOPLUGIN_SYSTEM_DIR_FROM_LIBDIR
#define PHOTOPLUGIN_SYSTEM_DIR_FROM_LIBDIR "photoplugin"
#endif
#ifndef PHOTOPLUGIN_SYSTEM_DIR_FROM_BINDIR
#define PHOTOPLUGIN_SYSTEM_DIR_FROM_BINDIR "../lib/photoplugin"
#endif

namespace platform::native {

namespace {

std::u16string cut(std::u16string text, std::size_t capacity)
{
    if (capacity == 0)
        return {};
    if (text.size() > capacity - 1)
        text.resize(capacity - 1);
    return text;
}

// The text when it fits a buffer of capacity units with its terminating zero, else nothing.
std::u16string whole(std::u16string text, std::size_t capacity)
{
    return text.size() < capacity ? text : std::u16string();
}

std::string directoryOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// The binary (shared library or program) that holds this code, resolved through its links. The
// loader's entry for it tells the program from a library: dladdr names the program by argv[0]
// as it was typed (a bare name when started from PATH), so the program's file is /proc/self/exe.
std::string containingBinary(bool &isSharedLibrary)
{
    Dl_info info{};
    link_map *map = nullptr;
    static const int anchor = 0;
    if (!dladdr1(&anchor, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) || !map)
        return {};
    // The dynamic loader names the main program's map with the empty name; the name dladdr
    // gives for the program is the one it was started by, so its path comes from the kernel.
    isSharedLibrary = map->l_name && *map->l_name;
    if (!isSharedLibrary) {
        char self[PATH_MAX];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
        return length > 0 ? std::string(self, static_cast<std::size_t>(length)) : std::string();
    }
    char resolved[PATH_MAX];
    return realpath(map->l_name, resolved) ? resolved : map->l_name;
}

// realpath of directory + '/' + name where directory is resolved already: only name can be a
// link, or "." or "..", or hold more names.
std::string resolvedBelow(const std::string &directory, const char *name)
{
    const std::string path = directory + '/' + name;
    const std::string_view plain(name);
    char target[1];
    if (plain.find('/') == std::string_view::npos && plain != "." && plain != ".." &&
        !plain.empty() && readlink(path.c_str(), target, sizeof target) < 0 &&
        (errno == EINVAL || errno == ENOENT))
        return path; // no link (or nothing at all, which realpath leaves as it is too)
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

std::u16string readExecutablePath()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return formats::utf8ToUtf16(std::string_view(buffer, static_cast<std::size_t>(length)));
}

// The executable's path, read once: the process runs the same file for its whole life (as the
// name Windows gives for it, taken when the process started).
const std::u16string &fullExecutablePath()
{
    static const std::u16string path = readExecutablePath();
    return path;
}

std::u16string resolveOwnLibraryDirectory()
{
    bool isSharedLibrary = false;
    const std::string binary = containingBinary(isSharedLibrary);
    if (binary.empty())
        return {};
    const std::string directory =
        resolvedBelow(directoryOf(binary), isSharedLibrary ? PHOTOPLUGIN_SYSTEM_DIR_FROM_LIBDIR
                                                           : PHOTOPLUGIN_SYSTEM_DIR_FROM_BINDIR);
    return formats::utf8ToUtf16(directory);
}

} // namespace

std::u16string executablePath(std::size_t capacity)
{
    return cut(fullExecutablePath(), capacity);
}

std::u16string wholeExecutablePath(std::size_t capacity)
{
    return whole(fullExecutablePath(), capacity);
}

std::u16string systemDirectory(std::size_t capacity)
{
    if (const char *configured = std::getenv("PHOTOPLUGIN_SYSTEM_DIR"); configured && *configured)
        return whole(formats::utf8ToUtf16(configured), capacity);
    return whole(ownLibraryDirectory(), capacity);
}

std::u16string ownLibraryDirectory()
{
    // Resolved once: the binary holding this code stays where it was loaded from, as on
    // Windows, where its name is the one it was loaded by.
    static const std::u16string directory = resolveOwnLibraryDirectory();
    return directory;
}

} // namespace platform::native
