// The version library of the Linux build. Linux has none, so this one stands in for the
// system's: it exports the three functions the module uses, with the same names, arguments and
// results (UTF-16 paths, block, sub-block path), and reads the version resource of PE files.
#include "formats/bytesource.h"
#include "formats/utf.h"
#include "formats/versioninfo.h"
#include "platform/debugoutput.h"
#include "platform/linux/regularfile_linux.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <string>

#define PHOTOPLUGIN_VERSIONLIB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using platform::versionlib::ByteSource;

// A regular file opened for reading. Opening never waits (a FIFO or device is refused).
class FileSource : public ByteSource
{
public:
    explicit FileSource(const char16_t *path)
    {
        if (!path)
            return;
        const std::string name = platform::utf16ToUtf8(path);
        platform::native::FileState state;
        const platform::native::FileStatus status = platform::native::openRegularFile(
            name, std::numeric_limits<std::uint64_t>::max(), m_descriptor, state);
        if (status == platform::native::FileStatus::Ok) {
            m_size = static_cast<std::uint64_t>(state.size);
            m_open = true;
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

    std::uint64_t size() const override { return m_size; }

    bool read(std::uint64_t offset, void *out, std::size_t length) const override
    {
        if (!m_open || offset > m_size || length > m_size - offset)
            return false;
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

private:
    int m_descriptor = -1;
    bool m_open = false;
    std::uint64_t m_size = 0;
};

} // namespace

// GetFileVersionInfoSizeW: the size of buffer the file's version information needs, 0 when it
// has none; the handle, when given, is set to 0.
PHOTOPLUGIN_VERSIONLIB_EXPORT std::uint32_t GetFileVersionInfoSizeW(const char16_t *path,
                                                                    std::uint32_t *handle)
{
    if (handle)
        *handle = 0;
    const FileSource file(path);
    return file.isOpen() ? platform::versionlib::versionInfoSize(file) : 0;
}

// GetFileVersionInfoW: fills data (length bytes) with the file's version information; the
// handle is not used. Nonzero on success.
PHOTOPLUGIN_VERSIONLIB_EXPORT std::int32_t GetFileVersionInfoW(const char16_t *path, std::uint32_t,
                                                               std::uint32_t length, void *data)
{
    const FileSource file(path);
    return file.isOpen() && platform::versionlib::copyVersionInfo(file, length, data);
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
    if (!platform::versionlib::queryVersionValue(block, subBlock, value ? &found : nullptr, length))
        return 0;
    *value = const_cast<void *>(found);
    return 1;
}
