/*
 * Probes descriptor numbers from 3 upwards with a harmless flag query and lists the open ones in
 * ascending order.
 */
#include "inherited.h"

#include <fcntl.h>
#include <unistd.h>

QJsonArray inheritedDescriptors()
{
    QJsonArray descriptors;
    const long last = sysconf(_SC_OPEN_MAX);
    for (int fd = 3; fd < (last > 0 && last < 65536 ? last : 65536); ++fd) {
        if (fcntl(fd, F_GETFD) != -1)
            descriptors.append(fd);
    }
    return descriptors;
}
