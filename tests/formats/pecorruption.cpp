/*
 * Builds damaged copies of a PE image for exercising code that reads version resources. The
 * undamaged image is searched once for its version resource, and the offsets found there say where
 * each damage strikes. A table pairs every damage with a function that truncates the bytes or
 * overwrites header, directory or version tree fields. Each function works on a fresh copy, so
 * damages never add up. An image without a version resource yields no copies.
 */
#include "pecorruption.h"

#include "formats/bytesource.h"
#include "formats/peimage.h"

#include <algorithm>
#include <cstdint>
#include <functional>

using formats::versionlib::loadU16;
using formats::versionlib::MemorySource;
using formats::versionlib::VersionResourceLocation;

namespace {

// Stores the low byte first, as PE files do: 0x1234 becomes 34 12. at() throws for a position past
// the end, so an offset that does not fit the image cannot write outside the vector.
void put16(std::vector<unsigned char> &bytes, std::uint64_t at, std::uint16_t value)
{
    const auto i = static_cast<std::size_t>(at);
    bytes.at(i) = static_cast<unsigned char>(value & 0xFF);
    bytes.at(i + 1) = static_cast<unsigned char>(value >> 8);
}

void put32(std::vector<unsigned char> &bytes, std::uint64_t at, std::uint32_t value)
{
    put16(bytes, at, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(bytes, at + 2, static_cast<std::uint16_t>(value >> 16));
}

// Offset of the version tree's first child (of the root), from the tree's start.
std::size_t firstChildOfRoot(const std::vector<unsigned char> &bytes, std::uint64_t tree)
{
    // A node starts with three 16-bit words, six bytes, followed by its key in UTF-16 up to a NUL.
    const auto start = static_cast<std::size_t>(tree);
    std::size_t at = 6;
    while (loadU16(&bytes.at(start + at)) != 0)
        at += 2;
    // Skips the NUL and rounds up to a multiple of four, counted from the tree's start. For the
    // key VS_VERSION_INFO the NUL is at 6 + 30 = 36, so the value starts at 40. A value of 52
    // bytes, whose length is the node's second word, puts the first child at 92.
    at = (at + 2 + 3) & ~std::size_t(3);
    return (at + loadU16(&bytes.at(start + 2)) + 3) & ~std::size_t(3);
}

// The file offset of the header of the section whose raw data holds the file offset at.
std::uint64_t sectionHeaderHolding(const std::vector<unsigned char> &bytes,
                                   const VersionResourceLocation &location, std::uint64_t at)
{
    // The section count is 6 bytes into the PE header. Section headers are 40 bytes long, with the
    // size of the raw data at 16 and its file offset at 20.
    const std::uint16_t count = loadU16(&bytes.at(static_cast<std::size_t>(location.peHeader + 6)));
    for (std::uint64_t header = location.sectionTable; header < location.sectionTable + 40u * count;
         header += 40) {
        const std::uint32_t raw =
            formats::versionlib::loadU32(&bytes.at(static_cast<std::size_t>(header + 16)));
        const std::uint32_t start =
            formats::versionlib::loadU32(&bytes.at(static_cast<std::size_t>(header + 20)));
        // Subtracting after the first comparison avoids the sum of start and raw, which could wrap
        // around in 32 bits.
        if (at >= start && at - start < raw)
            return header;
    }
    // 0 stands for no such section; no section header can be there, since the file starts with the
    // MS-DOS header.
    return 0;
}

} // namespace

std::vector<CorruptCopy> corruptCopies(const std::vector<unsigned char> &image)
{
    const auto found =
        formats::versionlib::locateVersionResource(MemorySource(image.data(), image.size()));
    if (!found)
        return {};
    const VersionResourceLocation at = *found;
    const std::uint64_t child = at.data + firstChildOfRoot(image, at.data);
    // Offsets in resource directory entries count from the root directory, not from the start of
    // the file.
    const std::uint32_t nameDirectory =
        static_cast<std::uint32_t>(at.nameDirectory - at.rootDirectory);
    // This bit marks an entry's offset as leading to another directory; without it the offset
    // leads to a data entry.
    const std::uint32_t subdirectory = 0x80000000u;
    const std::uint64_t resourceSection = sectionHeaderHolding(image, at, at.data);

    struct Damage
    {
        // pe-corrupt names its files after this text with everything but letters and digits
        // replaced, so names must still differ after that.
        const char *name;
        bool systemRejects;
        // Many of these functions capture the locals of corruptCopies by reference, so the table
        // must not outlive the call.
        std::function<void(std::vector<unsigned char> &)> apply;
    };
    // The inner lambda holds the size by value because it is used after cut() has returned.
    const auto cut = [](std::uint64_t size) {
        return [size](std::vector<unsigned char> &bytes) {
            bytes.resize(static_cast<std::size_t>(size));
        };
    };
    // The count of data directories lies 4 bytes before their array and the resource slot is the
    // third of 8 bytes each, hence the 20 subtracted; a count of 2 leaves the slot out. A
    // directory has a 16-byte header, so 20 reaches the offset field of its first entry. An offset
    // of 0 with the directory bit leads back to the root. A child length of 10 covers the 6-byte
    // header and two key characters, so it ends before the NUL.
    const Damage damages[] = {
        {"empty file", true, cut(0)},
        {"truncated in the MS-DOS header", true, cut(40)},
        {"truncated in the PE headers", true, cut(at.peHeader + 30)},
        {"truncated in the section table", true, cut(at.sectionTable + 20)},
        {"truncated in the resource directory", true, cut(at.rootDirectory + 20)},
        {"truncated in the version data", false, cut(at.data + at.dataSize / 2)},
        {"last byte of the version data missing", false, cut(at.data + at.dataSize - 1)},
        {"not an MS-DOS header", true, [](auto &bytes) { bytes[0] = 'Z'; }},
        {"PE header offset far out of range", true,
         [](auto &bytes) { put32(bytes, 0x3C, 0xFFFFFFF0u); }},
        {"PE header offset at the end of the file", true,
         [](auto &bytes) { put32(bytes, 0x3C, static_cast<std::uint32_t>(bytes.size() - 2)); }},
        {"unknown optional header", true,
         [&](auto &bytes) { put16(bytes, at.optionalHeader, 0x999); }},
        {"optional header without a resource slot", true,
         [&](auto &bytes) { put32(bytes, at.resourceSlot - 20, 2); }},
        {"section count beyond the file", true,
         [&](auto &bytes) { put16(bytes, at.peHeader + 6, 0xFFFF); }},
        {"resource area outside every section", true,
         [&](auto &bytes) { put32(bytes, at.resourceSlot, 0x7FFF0000u); }},
        {"resource area larger than its section", false,
         [&](auto &bytes) { put32(bytes, at.resourceSlot + 4, 0x10000000u); }},
        {"directory entry count beyond the resource area", true,
         [&](auto &bytes) { put16(bytes, at.rootDirectory + 14, 0xFFFF); }},
        {"type directory past the resource area", true,
         [&](auto &bytes) { put32(bytes, at.typeEntry + 4, subdirectory | 0x00FFFFF0u); }},
        {"type entry leads to data, not a directory", false,
         [&](auto &bytes) { put32(bytes, at.typeEntry + 4, nameDirectory); }},
        {"root directory points to itself", true,
         [&](auto &bytes) { put32(bytes, at.typeEntry + 4, subdirectory); }},
        {"name directory points to itself", true,
         [&](auto &bytes) { put32(bytes, at.nameDirectory + 20, subdirectory | nameDirectory); }},
        {"language entry points to the root directory", true,
         [&](auto &bytes) { put32(bytes, at.languageDirectory + 20, subdirectory); }},
        {"data outside every section", false,
         [&](auto &bytes) { put32(bytes, at.dataEntry, 0x7FFF0000u); }},
        {"data larger than its section", false,
         [&](auto &bytes) { put32(bytes, at.dataEntry + 4, 0x00FFFFFFu); }},
        // The section's raw data ends where the version data begins, its virtual size still
        // covers it, and the resource area ends there too: in memory the data is the section's
        // zero-filled tail; the bytes that follow in the file are not the section's. (Wine's
        // version library reads those bytes all the same and finds the whole resource.)
        {"data in the zero-filled tail of its section", false,
         [&](auto &bytes) {
             // The three fields are read before any is changed, as the new values depend on the
             // old ones.
             const std::uint32_t start = formats::versionlib::loadU32(
                 &bytes.at(static_cast<std::size_t>(resourceSection + 20)));
             const std::uint32_t raw = formats::versionlib::loadU32(
                 &bytes.at(static_cast<std::size_t>(resourceSection + 16)));
             const std::uint32_t virtualSize = formats::versionlib::loadU32(
                 &bytes.at(static_cast<std::size_t>(resourceSection + 8)));
             // The virtual size is raised to at least the old raw size before the raw size
             // shrinks, so the version data stays inside the section in memory. With raw data from
             // 0x400 and version data at 0x4A0, the raw size becomes 0xA0.
             put32(bytes, resourceSection + 8, std::max(virtualSize, raw));
             put32(bytes, resourceSection + 16, static_cast<std::uint32_t>(at.data - start));
             put32(bytes, at.resourceSlot + 4,
                   static_cast<std::uint32_t>(at.data - at.rootDirectory));
         }},
        {"data size near 4 GiB", false,
         [&](auto &bytes) { put32(bytes, at.dataEntry + 4, 0xFFFFFFF0u); }},
        {"data too short for the tree", false,
         [&](auto &bytes) { put32(bytes, at.dataEntry + 4, 40); }},
        {"tree longer than the data", false,
         [&](auto &bytes) { put16(bytes, at.data, static_cast<std::uint16_t>(at.dataSize + 8)); }},
        {"tree of length 0", false, [&](auto &bytes) { put16(bytes, at.data, 0); }},
        {"tree shorter than a node header", false, [&](auto &bytes) { put16(bytes, at.data, 4); }},
        {"child longer than its parent", false, [&](auto &bytes) { put16(bytes, child, 0xFFF0); }},
        {"child shorter than a node header", false, [&](auto &bytes) { put16(bytes, child, 3); }},
        {"child key without its NUL", false, [&](auto &bytes) { put16(bytes, child, 10); }},
    };

    std::vector<CorruptCopy> copies;
    for (const Damage &damage : damages) {
        // Every damage starts from the intact image, so the order of the table affects only the
        // order of the copies.
        CorruptCopy copy{damage.name, image, damage.systemRejects};
        damage.apply(copy.bytes);
        copies.push_back(std::move(copy));
    }
    return copies;
}
