#pragma once

#include <cstddef>
#include <cstdint>

namespace formats::versionlib {

// Random access to the bytes of a file or of a buffer.
class ByteSource
{
public:
    virtual ~ByteSource();

    // Number of bytes in the source.
    virtual std::uint64_t size() const = 0;

    // Copies length bytes from offset into out. Returns false, with out unspecified, when the
    // range does not lie wholly inside the source or cannot be read.
    virtual bool read(std::uint64_t offset, void *out, std::size_t length) const = 0;
};

// A source over bytes in memory that it does not own; they must outlive it.
class MemorySource : public ByteSource
{
public:
    MemorySource(const void *data, std::size_t size);

    std::uint64_t size() const override;
    bool read(std::uint64_t offset, void *out, std::size_t length) const override;

private:
    const unsigned char *m_data;
    std::size_t m_size;
};

// Little-endian fields at a position the caller has checked to lie inside its buffer.
std::uint16_t loadU16(const unsigned char *at);
std::uint32_t loadU32(const unsigned char *at);

} // namespace formats::versionlib
