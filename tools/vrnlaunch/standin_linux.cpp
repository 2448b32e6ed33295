/*
 * Queries the system directly; an unreadable directory or an unset variable gives an empty result.
 */
#include "standin.h"

#include "formats/utf.h"

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace standin {

std::vector<int> inheritedDescriptors()
{
    std::vector<int> descriptors;
    const long last = sysconf(_SC_OPEN_MAX);
    // A limit of 1024 probes 3 to 1023; an indeterminate (-1) or huge one is capped, so 65535 is
    // the last.
    for (int fd = 3; fd < (last > 0 && last < 65536 ? last : 65536); ++fd) {
        // F_GETFD fails on a number that is not open and changes nothing on one that is.
        if (fcntl(fd, F_GETFD) != -1)
            descriptors.push_back(fd);
    }
    return descriptors;
}

std::u16string workingDirectory()
{
    std::error_code error;
    // Bytes that are no UTF-8 become U+FFFD rather than failing.
    return formats::utf8ToUtf16(std::filesystem::current_path(error).string());
}

std::optional<std::filesystem::path> recordPath()
{
    const char *value = std::getenv("PHOTOPLUGIN_LAUNCHER_RECORD");
    if (!value || !*value)
        return std::nullopt;
    return std::filesystem::path(value);
}

} // namespace standin
