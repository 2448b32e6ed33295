#include "platform/profile.h"

#include "platform/inireader.h"
#include "platform/utf.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace platform::native {

namespace {

// What tells one state of a file from another: the file itself, its size and its times.
struct FileState
{
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified = {};
    timespec changed = {};

    explicit FileState(const struct stat &status)
        : device(status.st_dev), inode(status.st_ino), size(status.st_size),
          modified(status.st_mtim), changed(status.st_ctim)
    {}

    bool operator==(const FileState &other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

// A file read before: its decoded text and the index over it, as long as the file stays in the
// state it was read in.
struct ReadFile
{
    ReadFile(std::string path, const FileState &state, std::u16string decoded)
        : name(std::move(path)), state(state), text(std::move(decoded)), index(text)
    {}

    std::string name;
    FileState state;
    std::u16string text;
    IniIndex index; // over text, which never changes
};

// The files read last, most recent first: a read of an unchanged file neither reads nor decodes
// it again. Files of more than 1 MiB are read every time.
constexpr std::size_t kKeptFiles = 8;
constexpr off_t kLargestKeptFile = 1 << 20;
std::mutex g_keptFilesLock;
std::vector<std::unique_ptr<ReadFile>> g_keptFiles;

// The whole content of an open file; false when it cannot be read.
bool readAll(std::FILE *file, std::string &content)
{
    char chunk[16384];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        content.append(chunk, count);
    return !std::ferror(file);
}

} // namespace

std::u16string readProfileString(const std::u16string &section, const std::u16string &key,
                                 std::size_t capacity, const std::u16string &path)
{
    if (capacity == 0)
        return {};
    const std::string name = utf16ToUtf8(std::u16string_view(path).substr(0, path.find(u'\0')));
    struct stat status = {};
    if (stat(name.c_str(), &status) != 0)
        return {};
    const FileState now(status);

    const std::lock_guard<std::mutex> lock(g_keptFilesLock);
    const auto kept = std::find_if(g_keptFiles.begin(), g_keptFiles.end(),
                                   [&](const std::unique_ptr<ReadFile> &file) {
                                       return file->name == name && file->state == now;
                                   });
    if (kept != g_keptFiles.end()) {
        std::rotate(g_keptFiles.begin(), kept, kept + 1);
        return g_keptFiles.front()->index.read(section, key, capacity);
    }

    const std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(name.c_str(), "rb"),
                                                                &std::fclose);
    std::string content;
    if (!file || fstat(fileno(file.get()), &status) != 0 || !readAll(file.get(), content))
        return {};
    if (!S_ISREG(status.st_mode) || status.st_size > kLargestKeptFile)
        return readIniString(content, section, key, capacity);

    g_keptFiles.erase(
        std::remove_if(g_keptFiles.begin(), g_keptFiles.end(),
                       [&](const std::unique_ptr<ReadFile> &file) { return file->name == name; }),
        g_keptFiles.end());
    if (g_keptFiles.size() == kKeptFiles)
        g_keptFiles.pop_back();
    g_keptFiles.insert(g_keptFiles.begin(),
                       std::make_unique<ReadFile>(name, FileState(status), decodeIniFile(content)));
    return g_keptFiles.front()->index.read(section, key, capacity);
}

} // namespace platform::native
