#pragma once

// A file rewritten in place so that only the parts of its times below the second tell its new
// state from the old one: the same file and size, the modification time a nanosecond away in
// the same second, the change time in the same second.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

// Writes bytes over the start of the file at path (made when missing), without truncating it.
inline bool writeInPlace(const std::filesystem::path &path, const std::string &bytes)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written =
        pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    return close(fd) == 0 && written;
}

// Writes before into the file at path and runs keep (a read that a reader may keep), then
// writes after, of the same size, into the same file and sets the modification time back to its
// second, a nanosecond away from what it was. When the change time passed into the next second
// meanwhile, all of it runs again. False when the file could not be written so.
template <typename Keep>
bool rewriteWithinTheSecond(const std::filesystem::path &path, const std::string &before,
                            const std::string &after, Keep keep)
{
    if (before.size() != after.size())
        return false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        struct stat old = {};
        if (!writeInPlace(path, before) || stat(path.c_str(), &old) != 0)
            return false;
        keep();
        timespec times[2] = {{0, UTIME_OMIT}, old.st_mtim};
        times[1].tv_nsec += times[1].tv_nsec == 999999999 ? -1 : 1;
        struct stat now = {};
        if (!writeInPlace(path, after) || utimensat(AT_FDCWD, path.c_str(), times, 0) != 0 ||
            stat(path.c_str(), &now) != 0)
            return false;
        if (now.st_ino == old.st_ino && now.st_size == old.st_size &&
            now.st_ctim.tv_sec == old.st_ctim.tv_sec)
            return true;
    }
    return false;
}

} // namespace testsupport
