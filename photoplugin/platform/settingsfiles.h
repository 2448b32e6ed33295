#pragma once

#include <string>

namespace platform::native {

// What reading one settings file gave.
enum class SettingsFileStatus
{
    Read,       // a regular file of at most kLargestProfileFile bytes (profile.h), copied
    Missing,    // no such file
    NotRegular, // a FIFO, device, directory or socket: not read
    TooLarge,   // a larger regular file: not read
    Unreadable, // the file exists but cannot be opened or read (no permission, say), or its
                // copy could not be made
};

// One settings file from outside, read for Qt's settings reader, which is never given the file
// itself: the file is opened without ever waiting and checked on the descriptor that reads it (a
// regular file within the limit, also when a link is switched meanwhile), and the bytes read are
// copied into a private file in memory that Qt opens by the name copyName(). Linux only: there the
// settings are INI files; on Windows they are in the registry, which Qt reads itself, and this
// facility has no backend.
class SettingsFileCopy
{
public:
    // path: the file's name in the file system's bytes.
    explicit SettingsFileCopy(const std::string &path);
    ~SettingsFileCopy();
    SettingsFileCopy(const SettingsFileCopy &) = delete;
    SettingsFileCopy &operator=(const SettingsFileCopy &) = delete;

    SettingsFileStatus status() const { return m_status; }

    // The name of the copy, for Read only (empty otherwise), valid while this object lives. No
    // earlier copy in the process had the same name, size and modification time together, since
    // Qt keeps the files it parsed by name and reads one again only when its size or its time
    // changed.
    const std::string &copyName() const { return m_copyName; }

private:
    SettingsFileStatus m_status = SettingsFileStatus::Missing;
    int m_copy = -1;
    std::string m_copyName;
};

} // namespace platform::native
