// The version library of the Linux build. Linux has none, so this one stands in for the
// system's: it exports the three functions the module uses, with the same names, arguments and
// results (UTF-16 paths, block, sub-block path), and reads the version resource of PE files.
#include "formats/bytesource.h"
#include "formats/utf.h"
#include "formats/versioninfo.h"
#include "platform/debugoutput.h"
#include "platform/linux/regularfile_linux.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#define PHOTOPLUGIN_VERSIONLIB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using formats::versionlib::ByteSource;
using formats::versionlib::VersionResource;
using platform::native::FileState;

// The bytes a file source reads at once when it opens: the headers and, in a small file, the
// whole file, so a version resource costs one read instead of one a header.
constexpr std::size_t kFirstBytes = 64 * 1024;

// A regular file opened for reading. Opening never waits (a FIFO or device is refused).
class FileSource : public ByteSource
{
public:
    // checked: the file's state just examined, if it was.
    FileSource(const std::string &name, const FileState *checked)
    {
        const platform::native::FileStatus status = platform::native::openRegularFile(
            name, std::numeric_limits<std::uint64_t>::max(), m_descriptor, m_state, checked);
        if (status == platform::native::FileStatus::Ok) {
            m_size = static_cast<std::uint64_t>(m_state.size);
            m_open = true;
            m_first.resize(static_cast<std::size_t>(std::min<std::uint64_t>(m_size, kFirstBytes)));
            if (!readFrom(0, m_first.data(), m_first.size()))
                m_first.clear();
        } else if (const std::u16string refusal = platform::native::refusalText(status, name);
                   !refusal.empty()) {
            // A library of its own, without the module's seam: the system's debug output.
            platform::native::writeDebugOutput(refusal);
        }
    }
    ~FileSource() override
    {
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    bool isOpen() const { return m_open; }
    const FileState &state() const { return m_state; }

    std::uint64_t size() const override { return m_size; }

    bool read(std::uint64_t offset, void *out, std::size_t length) const override
    {
        if (!m_open || offset > m_size || length > m_size - offset)
            return false;
        if (length <= m_first.size() && offset <= m_first.size() - length) {
            std::copy_n(m_first.data() + offset, length, static_cast<unsigned char *>(out));
            return true;
        }
        return readFrom(offset, out, length);
    }

private:
    bool readFrom(std::uint64_t offset, void *out, std::size_t length) const
    {
        auto *at = static_cast<char *>(out);
        while (length > 0) {
            const ssize_t got = pread(m_descriptor, at, length, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return false;
            at += got;
            offset += static_cast<std::uint64_t>(got);
            length -= static_cast<std::size_t>(got);
        }
        return true;
    }

    int m_descriptor = -1;
    bool m_open = false;
    std::uint64_t m_size = 0;
    FileState m_state;
    std::vector<unsigned char> m_first;
};

// The version resource of the file read last, kept while that file stays in the state it was
// read in: a caller asks for the size of the block and then for the block of one file, and
// every reader of the same file asks the same, so a file is read once.
struct KeptResource
{
    std::mutex lock;
    bool kept = false;
    FileState state;
    VersionResource resource;
};

KeptResource &keptResource()
{
    static KeptResource instance;
    return instance;
}

// The version resource of the file at path; false when the file cannot be opened.
bool fileResource(const char16_t *path, VersionResource &resource)
{
    if (!path)
        return false;
    const std::string name = formats::utf16ToUtf8(path);
    KeptResource &kept = keptResource();
    const std::lock_guard<std::mutex> lock(kept.lock);
    FileState now;
    const bool examined = kept.kept && platform::native::statFile(name, now);
    if (examined && now == kept.state) {
        resource = kept.resource;
        return true;
    }
    const FileSource file(name, examined ? &now : nullptr);
    if (!file.isOpen())
        return false;
    resource = formats::versionlib::readVersionResource(file);
    kept.kept = true;
    kept.state = file.state();
    kept.resource = resource;
    return true;
}

} // namespace

// GetFileVersionInfoSizeW: the size of buffer the file's version information needs, 0 when it
// has none; the handle, when given, is set to 0.
PHOTOPLUGIN_VERSIONLIB_EXPORT std::uint32_t GetFileVersionInfoSizeW(const char16_t *path,
                                                                    std::uint32_t *handle)
{
    if (handle)
        *handle = 0;
    VersionResource resource;
    return fileResource(path, resource) ? formats::versionlib::versionInfoSize(resource) : 0;
}

// GetFileVersionInfoW: fills data (length bytes) with the file's version information; the
// handle is not used. Nonzero on success.
PHOTOPLUGIN_VERSIONLIB_EXPORT std::int32_t GetFileVersionInfoW(const char16_t *path, std::uint32_t,
                                                               std::uint32_t length, void *data)
{
    VersionResource resource;
    return fileResource(path, resource) &&
           formats::versionlib::copyVersionInfo(resource, length, data);
}

// VerQueryValueW: finds subBlock in a block that GetFileVersionInfoW filled. Nonzero on
// success, with value pointing into the block.
PHOTOPLUGIN_VERSIONLIB_EXPORT std::int32_t
VerQueryValueW(const void *block, const char16_t *subBlock, void **value, std::uint32_t *length)
{
    if (!subBlock) {
        if (length)
            *length = 0;
        return 0;
    }
    const void *found = nullptr;
    if (!formats::versionlib::queryVersionValue(block, subBlock, value ? &found : nullptr, length))
        return 0;
    *value = const_cast<void *>(found);
    return 1;
}
