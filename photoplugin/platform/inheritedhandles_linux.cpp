/*
 * Finds open descriptors by probing each number from 3 up.
 */
#include "platform/inheritedhandles.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform::native {

std::optional<std::vector<int>> inheritedDescriptors()
{
    std::vector<int> descriptors;
    const long last = sysconf(_SC_OPEN_MAX);
    // A limit of 1024 ends the scan at 1023; -1 or a huge one, at 65535.
    for (int fd = 3; fd < (last > 0 && last < 65536 ? last : 65536); ++fd) {
        if (fcntl(fd, F_GETFD) != -1)
            descriptors.push_back(fd);
    }
    return descriptors;
}

} // namespace platform::native
