/*
 * Reads /proc through directory descriptors, so that later reads stay with the process first
 * opened even if its id is reused. openProcessDirectory uses the other two functions to check the
 * id it was given; on success the caller owns the descriptor and must close it.
 */
#include "platform/linux/procfs_linux.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::native::procfs {

bool readFileAt(int dirFd, const char *name, std::string &text)
{
    const int fd = openat(dirFd, name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    text.clear();
    char chunk[4096];
    // /proc files usually report a size of 0, so only a read that returns 0 marks the end.
    for (;;) {
        const ssize_t count = read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            // close may change errno, which the caller reads for the reason.
            const int error = errno;
            close(fd);
            errno = error;
            return false;
        }
        if (count == 0)
            break;
        text.append(chunk, static_cast<std::size_t>(count));
    }
    close(fd);
    return true;
}

bool statusField(const std::string &status, const char *name, int index, unsigned long &value)
{
    // The colon keeps a name from matching a longer field name that begins with it.
    const std::string prefix = std::string(name) + ':';
    std::size_t line = 0;
    while (line < status.size()) {
        std::size_t end = status.find('\n', line);
        if (end == std::string::npos)
            end = status.size();
        if (status.compare(line, prefix.size(), prefix) == 0) {
            // Cutting out the line stops strtoul, which skips line feeds as white space, from
            // taking a number of the next line.
            const std::string fields =
                status.substr(line + prefix.size(), end - line - prefix.size());
            const char *cursor = fields.c_str();
            // For "Uid:\t1000\t1001" and index 1, the first pass stores 1000 and the second 1001.
            // With index 2 the third pass fails, leaving 1001 in value despite the false result.
            for (int i = 0; i <= index; ++i) {
                char *next = nullptr;
                errno = 0;
                const unsigned long number = std::strtoul(cursor, &next, 10);
                if (next == cursor || errno)
                    return false;
                value = number;
                cursor = next;
            }
            return true;
        }
        line = end + 1;
    }
    return false;
}

int openProcessDirectory(pid_t pid)
{
    if (pid <= 0) {
        errno = ESRCH;
        return -1;
    }
    const std::string path = "/proc/" + std::to_string(pid);
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            errno = ESRCH;
        return -1;
    }
    // The calling process's own id names a process; any other may be one of a process's
    // threads, which /proc answers for as well.
    if (pid == getpid())
        return fd;
    std::string status;
    unsigned long group = 0;
    // For thread 105 of process 100, Tgid is 100, so 105 is refused with ESRCH. A status that
    // cannot be read gives the same error.
    if (!readFileAt(fd, "status", status) || !statusField(status, "Tgid", 0, group) ||
        group != static_cast<unsigned long>(pid)) {
        close(fd);
        errno = ESRCH;
        return -1;
    }
    return fd;
}

} // namespace platform::native::procfs
