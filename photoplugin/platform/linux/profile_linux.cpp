#include "platform/calls.h"
#include "platform/profile.h"

#include "formats/inireader.h"
#include "formats/utf.h"
#include "platform/linux/regularfile_linux.h"
#include "platform/linux/support_linux.h"

#include <memory>
#include <mutex>
#include <string_view>

namespace platform::native {

namespace {

// How many reads of a file of well-formed UTF-8 without a byte order mark scan its bytes before
// it is decoded and indexed: the module asks a few questions of each file at load, and scanning
// for one entry costs less than decoding the whole file.
constexpr int kScannedReads = 3;

// A file read before, as long as the file stays in the state it was read in: its bytes while
// they are scanned, then its decoded text and the index over it.
struct ReadFile
{
    ReadFile(std::string path, const FileState &readState, std::string content)
        : name(std::move(path)), state(readState), bytes(std::move(content))
    {
        const bool marked = bytes.compare(0, 2, "\xFF\xFE") == 0 ||
                            bytes.compare(0, 2, "\xFE\xFF") == 0 ||
                            bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
        scansLeft = !marked && formats::isWellFormedUtf8(bytes) ? kScannedReads : 0;
    }

    std::u16string read(std::u16string_view section, std::u16string_view key, std::size_t capacity)
    {
        std::u16string value;
        if (scansLeft > 0) {
            --scansLeft;
            if (formats::readUtf8IniString(bytes, section, key, capacity, value))
                return value;
        }
        if (!decoded) {
            decoded = std::make_unique<Decoded>(formats::decodeIniFile(bytes));
            bytes = std::string();
            scansLeft = 0;
        }
        return decoded->index.read(section, key, capacity);
    }

    struct Decoded
    {
        explicit Decoded(std::u16string decoded) : text(std::move(decoded)), index(text) {}
        std::u16string text;
        formats::IniIndex index; // over text, which never changes
    };

    std::string name;
    FileState state;
    std::string bytes;
    int scansLeft = 0;
    std::unique_ptr<Decoded> decoded;
};

// The files read last, most recent first: a read of an unchanged file neither reads nor decodes
// it again.
constexpr std::size_t kKeptFiles = 8;

using KeptFiles = RecentValues<std::unique_ptr<ReadFile>>;

// Made on first use: the module's start-up reads files before this file's own initialisers
// may have run.
KeptFiles &keptFiles()
{
    static KeptFiles instance(kKeptFiles);
    return instance;
}

} // namespace

std::u16string readProfileString(const std::u16string &section, const std::u16string &key,
                                 std::size_t capacity, const std::u16string &path)
{
    if (capacity == 0)
        return {};
    const std::string name =
        formats::utf16ToUtf8(std::u16string_view(path).substr(0, path.find(u'\0')));
    FileState now;
    if (!statFile(name, now))
        return {};

    KeptFiles &kept = keptFiles();
    const std::lock_guard<std::mutex> lock(kept.lock());
    if (const auto *found = kept.find([&](const std::unique_ptr<ReadFile> &file) {
            return file->name == name && file->state == now;
        }))
        return (*found)->read(section, key, capacity);

    std::string content;
    FileState state;
    const FileStatus status = readRegularFile(name, kLargestProfileFile, content, state, &now);
    if (status != FileStatus::Ok) {
        if (const std::u16string refusal = refusalText(status, name); !refusal.empty())
            calls().writeDebugOutput(refusal);
        return {};
    }
    kept.forget([&](const std::unique_ptr<ReadFile> &file) { return file->name == name; });
    return kept.keep(std::make_unique<ReadFile>(name, state, std::move(content)))
        ->read(section, key, capacity);
}

} // namespace platform::native
