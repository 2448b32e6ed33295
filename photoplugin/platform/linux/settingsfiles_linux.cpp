#include "platform/settingsfiles.h"

#include "platform/linux/regularfile_linux.h"
#include "platform/profile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform::native {

namespace {

SettingsFileStatus statusOf(FileStatus status)
{
    switch (status) {
    case FileStatus::Ok:
        return SettingsFileStatus::Read;
    case FileStatus::Missing:
        return SettingsFileStatus::Missing;
    case FileStatus::NotRegular:
        return SettingsFileStatus::NotRegular;
    case FileStatus::TooLarge:
        return SettingsFileStatus::TooLarge;
    case FileStatus::Unreadable:
        break;
    }
    return SettingsFileStatus::Unreadable;
}

bool writeAll(int descriptor, const std::string &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

// A file in memory holding bytes, with its modification time set to its inode number: inodes
// of such files are not reused while the system runs, so a later copy that gets the same
// descriptor number and size still differs in time. Its name is the descriptor's entry in
// /proc, checked to lead to this very file. -1 when it cannot be made.
int memoryCopy(const std::string &bytes, std::string &name)
{
    const int descriptor = memfd_create("photoplugin-settings", MFD_CLOEXEC);
    if (descriptor < 0)
        return -1;
    struct stat own = {};
    struct stat named = {};
    name = "/proc/self/fd/" + std::to_string(descriptor);
    bool made = writeAll(descriptor, bytes) && fstat(descriptor, &own) == 0;
    if (made) {
        const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(own.st_ino), 0}};
        made = futimens(descriptor, times) == 0 && stat(name.c_str(), &named) == 0 &&
               named.st_dev == own.st_dev && named.st_ino == own.st_ino;
    }
    if (!made) {
        close(descriptor);
        name.clear();
        return -1;
    }
    return descriptor;
}

} // namespace

SettingsFileCopy::SettingsFileCopy(const std::string &path)
{
    std::string bytes;
    FileState state;
    m_status = statusOf(readRegularFile(path, kLargestProfileFile, bytes, state));
    if (m_status != SettingsFileStatus::Read)
        return;
    m_copy = memoryCopy(bytes, m_copyName);
    if (m_copy < 0)
        m_status = SettingsFileStatus::Unreadable;
}

SettingsFileCopy::~SettingsFileCopy()
{
    if (m_copy >= 0)
        close(m_copy);
}

} // namespace platform::native
