/*
 * Serves byte ranges from a caller's buffer and builds little-endian integers byte by byte,
 * whatever the host's byte order and alignment.
 */
#include "formats/bytesource.h"

#include <cstring>

namespace formats::versionlib {

ByteSource::~ByteSource() = default;

MemorySource::MemorySource(const void *data, std::size_t size)
    : m_data(static_cast<const unsigned char *>(data)), m_size(data ? size : 0)
{}

std::uint64_t MemorySource::size() const
{
    return m_size;
}

bool MemorySource::read(std::uint64_t offset, void *out, std::size_t length) const
{
    // The subtraction cannot wrap after the first test, as offset + length could: of 10 bytes,
    // offset 8 with length 3 fails because 3 > 2.
    if (offset > m_size || length > m_size - offset)
        return false;
    if (length)
        std::memcpy(out, m_data + offset, length);
    return true;
}

std::uint16_t loadU16(const unsigned char *at)
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

std::uint32_t loadU32(const unsigned char *at)
{
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

} // namespace formats::versionlib
