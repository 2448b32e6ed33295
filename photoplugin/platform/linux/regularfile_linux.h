#pragma once

// Reading files that come from outside (hives, profile files, PE files) without trusting them.
// Private to the Linux backends.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform::native {

// What tells one state of a file from another: the file itself, its size and its times.
struct FileState
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    timespec changed = {};
    mode_t mode = 0; // its type and permissions: not part of the comparison

    FileState() = default;
    explicit FileState(const struct stat &status);
    bool operator==(const FileState &other) const;
    bool operator!=(const FileState &other) const { return !(*this == other); }
};

enum class FileStatus
{
    Ok,         // a regular file, opened or read
    Missing,    // no such file
    NotRegular, // a FIFO, device, directory or socket: read as missing, and said so (below)
    TooLarge,   // a regular file larger than the limit asked for
    Unreadable, // the file exists but cannot be opened or read
};

// The debug line that says why the file at path was not read: for NotRegular and TooLarge;
// empty for the other statuses. The functions here write nothing themselves: each reader writes
// the line where its debug output goes.
std::u16string refusalText(FileStatus status, const std::string &path);

// What the file at path is, from its status alone (links followed), without opening it: Ok for
// a regular file of at most limit bytes.
FileStatus checkRegularFile(const std::string &path, std::uint64_t limit);

// Opens path for reading without ever waiting: something that is no regular file is not opened
// at all, the open does not block (a FIFO or a device put there meanwhile opens at once, or
// fails) and the descriptor is examined before anything is read. A regular
// file (also through links) of at most limit bytes gives Ok, with descriptor (close-on-exec,
// owned by the caller) and state set. A FIFO, device, directory or socket gives NotRegular and
// a larger regular file TooLarge. descriptor is -1 unless Ok. checked, when given, is the
// state that statFile gave for path just before: the check before the open uses it instead of
// examining the file again.
FileStatus openRegularFile(const std::string &path, std::uint64_t limit, int &descriptor,
                           FileState &state, const FileState *checked = nullptr);

// The whole content of the regular file at path, opened as openRegularFile opens it; bytes and
// state are set only on Ok. At most the size the file had when it was opened is read, so a file
// that grows meanwhile costs no more memory.
FileStatus readRegularFile(const std::string &path, std::uint64_t limit, std::string &bytes,
                           FileState &state, const FileState *checked = nullptr);

// The state of the file at path (links followed); false when there is none.
bool statFile(const std::string &path, FileState &state);

} // namespace platform::native
