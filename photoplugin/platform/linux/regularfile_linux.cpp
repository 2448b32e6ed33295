#include "platform/linux/regularfile_linux.h"

#include "formats/utf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::native {

FileState::FileState(const struct stat &status)
    : device(status.st_dev), inode(status.st_ino), size(status.st_size), modified(status.st_mtim),
      changed(status.st_ctim), mode(status.st_mode)
{}

bool FileState::operator==(const FileState &other) const
{
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec &&
           changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
}

std::u16string refusalText(FileStatus status, const std::string &path)
{
    switch (status) {
    case FileStatus::NotRegular:
        return u"not a regular file, read as missing: " + formats::utf8ToUtf16(path);
    case FileStatus::TooLarge:
        return u"file larger than its reader allows, not read: " + formats::utf8ToUtf16(path);
    default:
        return {};
    }
}

namespace {

FileStatus classify(mode_t mode, off_t size, std::uint64_t limit)
{
    if (!S_ISREG(mode))
        return FileStatus::NotRegular;
    if (static_cast<std::uint64_t>(size) > limit)
        return FileStatus::TooLarge;
    return FileStatus::Ok;
}

FileStatus classify(const struct stat &status, std::uint64_t limit)
{
    return classify(status.st_mode, status.st_size, limit);
}

} // namespace

FileStatus checkRegularFile(const std::string &path, std::uint64_t limit)
{
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileStatus::Missing : FileStatus::Unreadable;
    return classify(status, limit);
}

FileStatus openRegularFile(const std::string &path, std::uint64_t limit, int &descriptor,
                           FileState &state, const FileState *checked)
{
    descriptor = -1;
    // Something that is no regular file is not even opened (opening some devices acts on
    // them); the check after the open covers a file replaced meanwhile. A file that cannot be
    // examined is still tried: the open tells what it is.
    const FileStatus before =
        checked ? classify(checked->mode, checked->size, limit) : checkRegularFile(path, limit);
    if (before == FileStatus::Missing || before == FileStatus::NotRegular)
        return before;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return FileStatus::Missing;
        // A FIFO without a writer or a device may refuse the open itself.
        if (errno == ENXIO)
            return FileStatus::NotRegular;
        return FileStatus::Unreadable;
    }
    struct stat status = {};
    const FileStatus result =
        fstat(fd, &status) != 0 ? FileStatus::Unreadable : classify(status, limit);
    if (result != FileStatus::Ok) {
        close(fd);
        return result;
    }
    // Reads of a regular file never wait; the flag only served the open (and is the only one
    // of those F_SETFL sets that the open gave).
    fcntl(fd, F_SETFL, 0);
    descriptor = fd;
    state = FileState(status);
    return FileStatus::Ok;
}

FileStatus readRegularFile(const std::string &path, std::uint64_t limit, std::string &bytes,
                           FileState &state, const FileState *checked)
{
    int fd = -1;
    FileState opened;
    const FileStatus status = openRegularFile(path, limit, fd, opened, checked);
    if (status != FileStatus::Ok)
        return status;
    std::string content(static_cast<std::size_t>(opened.size), '\0');
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t count = read(fd, &content[done], content.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            close(fd);
            return FileStatus::Unreadable;
        }
        if (count == 0)
            break; // the file shrank meanwhile
        done += static_cast<std::size_t>(count);
    }
    close(fd);
    content.resize(done);
    bytes = std::move(content);
    state = opened;
    return FileStatus::Ok;
}

bool statFile(const std::string &path, FileState &state)
{
    struct stat status = {};
    if (stat(path.c_str(), &status) != 0)
        return false;
    state = FileState(status);
    return true;
}

} // namespace platform::native
