// Reading a PE image's headers, section table and resource directories, as the PE file format
// lays them out: the MS-DOS header points to the PE signature, which the file header and the
// optional header follow; the optional header's data directories give the address and size of
// the resource area; the section table maps addresses to file offsets; the resource area holds a
// tree of directories (type, name, language) whose leaves are data entries.
#include "formats/peimage.h"

#include <algorithm>
#include <vector>

namespace formats::versionlib {

namespace {

constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kPeOffsetField = 0x3C;
constexpr std::size_t kFileHeaderSize = 20;
constexpr std::size_t kSignatureSize = 4;
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
// Offsets inside the optional header. The 32-bit field just before the directories holds their
// count, so it is read at 92 for PE32 and at 108 for PE32+.
constexpr std::size_t kDataDirectoriesPe32 = 96;
constexpr std::size_t kDataDirectoriesPe32Plus = 112;
constexpr std::size_t kResourceDirectoryIndex = 2;
constexpr std::size_t kDataDirectorySize = 8;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kDirectoryHeaderSize = 16;
constexpr std::size_t kDirectoryEntrySize = 8;
constexpr std::size_t kDataEntrySize = 16;
// In a directory entry's target this bit marks a further directory; the other 31 bits are the
// offset from the start of the resource area.
constexpr std::uint32_t kSubdirectoryFlag = 0x80000000u;

struct Section
{
    std::uint32_t address;
    std::uint32_t extent; // bytes of the section that come from the file
    std::uint32_t fileOffset;
};

// One entry as stored: name is a numeric id, or has its top bit set when the entry is named by a
// string; target leads to a directory or a data entry.
struct DirectoryEntry
{
    std::uint32_t name;
    std::uint32_t target;
};

// The file offset of length bytes at address, when they lie in the file-backed part of one
// section. A section's memory image holds its raw data up to its virtual size and zeros beyond:
// only the raw data part comes from the file.
std::optional<std::uint64_t> fileOffsetOf(const std::vector<Section> &sections,
                                          std::uint32_t address, std::uint32_t length)
{
    for (const Section &section : sections) {
        // Sections that begin above the address are passed over first, so the subtraction below
        // cannot wrap.
        if (address < section.address)
            continue;
        const std::uint32_t into = address - section.address;
        // Compared by subtraction because into + length could overflow 32 bits. With an extent of
        // 0x200 and into at 0x1F0, a length of 0x10 fits and 0x11 does not. A range that runs on
        // into the next section is not found.
        if (into > section.extent || length > section.extent - into)
            continue;
        // Summed in 64 bits, since two 32-bit values can exceed 32 bits. The result is not
        // compared with the file's size here; the callers do that.
        return std::uint64_t(section.fileOffset) + into;
    }
    return std::nullopt;
}

// The resource area: resource directories address one another by offsets from its start.
class ResourceArea
{
public:
    // Keeps a reference to the file, which must outlive the area.
    ResourceArea(const ByteSource &file, std::uint64_t fileOffset, std::uint32_t size)
        : m_file(file), m_fileOffset(fileOffset), m_size(size)
    {}

    // Does no range check: locateVersionResource calls it only for offsets that directory or read
    // has already accepted.
    std::uint64_t fileOffset(std::uint32_t offset) const { return m_fileOffset + offset; }

    bool contains(std::uint64_t offset, std::uint64_t length) const
    {
        // The first test keeps m_size - offset from wrapping, and the subtraction avoids an
        // overflowing offset + length.
        return offset <= m_size && length <= m_size - offset;
    }

    bool read(std::uint64_t offset, void *out, std::size_t length) const
    {
        return contains(offset, length) && m_file.read(m_fileOffset + offset, out, length);
    }

    // The entries of the directory at offset, when it lies wholly inside the area.
    std::optional<std::vector<DirectoryEntry>> directory(std::uint32_t offset) const
    {
        unsigned char header[kDirectoryHeaderSize];
        if (!read(offset, header, sizeof header))
            return std::nullopt;
        // The header counts entries named by string and entries named by id separately; both kinds
        // lie in one run after it. The sum is made in size_t, as two 16-bit counts can reach
        // 131070.
        const std::size_t count = std::size_t(loadU16(header + 12)) + loadU16(header + 14);
        const std::uint64_t first = std::uint64_t(offset) + kDirectoryHeaderSize;
        // Checked before the allocation, so a count that does not fit the area never decides how
        // much memory is taken.
        if (!contains(first, count * kDirectoryEntrySize))
            return std::nullopt;
        std::vector<unsigned char> raw(count * kDirectoryEntrySize);
        if (!read(first, raw.data(), raw.size()))
            return std::nullopt;
        std::vector<DirectoryEntry> entries(count);
        for (std::size_t i = 0; i < count; ++i)
            entries[i] = {loadU32(&raw[i * kDirectoryEntrySize]),
                          loadU32(&raw[i * kDirectoryEntrySize + 4])};
        return entries;
    }

private:
    const ByteSource &m_file;
    std::uint64_t m_fileOffset;
    std::uint32_t m_size;
};

bool isSubdirectory(const DirectoryEntry &entry)
{
    return (entry.target & kSubdirectoryFlag) != 0;
}

std::uint32_t subdirectoryOffset(const DirectoryEntry &entry)
{
    return entry.target & ~kSubdirectoryFlag;
}

std::uint64_t entryOffset(std::uint64_t directory, std::size_t index)
{
    return directory + kDirectoryHeaderSize + index * kDirectoryEntrySize;
}

} // namespace

// Follows the headers to the resource area, then descends exactly three levels: type, name,
// language. Each step checks its range before the next relies on it. The location is filled in
// along the way but returned only when the last check passes, so a caller never sees a partial
// one.
std::optional<VersionResourceLocation> locateVersionResource(const ByteSource &file)
{
    VersionResourceLocation location;

    unsigned char dos[kDosHeaderSize];
    if (!file.read(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
        return std::nullopt;
    location.peHeader = loadU32(dos + kPeOffsetField);

    unsigned char headers[kSignatureSize + kFileHeaderSize];
    if (!file.read(location.peHeader, headers, sizeof headers) || headers[0] != 'P' ||
        headers[1] != 'E' || headers[2] != 0 || headers[3] != 0)
        return std::nullopt;
    // Both offsets count from the file header, which starts right after the four signature bytes:
    // the section count at 2, the optional header's size at 16.
    const std::size_t sectionCount = loadU16(headers + kSignatureSize + 2);
    const std::size_t optionalSize = loadU16(headers + kSignatureSize + 16);

    location.optionalHeader = location.peHeader + sizeof headers;
    // Two bytes are the least that the magic number read below needs.
    if (optionalSize < 2 || location.optionalHeader > file.size() ||
        optionalSize > file.size() - location.optionalHeader)
        return std::nullopt;
    std::vector<unsigned char> optional(optionalSize);
    if (!file.read(location.optionalHeader, optional.data(), optionalSize))
        return std::nullopt;
    const std::uint16_t magic = loadU16(optional.data());
    if (magic != kPe32Magic && magic != kPe32PlusMagic)
        return std::nullopt;
    const std::size_t directories =
        magic == kPe32Magic ? kDataDirectoriesPe32 : kDataDirectoriesPe32Plus;
    // Gives 96 + 2 * 8 = 112 for PE32 and 112 + 2 * 8 = 128 for PE32+.
    const std::size_t slot = directories + kResourceDirectoryIndex * kDataDirectorySize;
    // The size test must come first: it keeps the count and the slot read below inside the buffer.
    // The count must be at least 3 for the slot with index 2 to exist.
    if (optionalSize < slot + kDataDirectorySize ||
        loadU32(&optional[directories - 4]) <= kResourceDirectoryIndex)
        return std::nullopt;
    location.resourceSlot = location.optionalHeader + slot;
    const std::uint32_t resourceAddress = loadU32(&optional[slot]);
    const std::uint32_t resourceSize = loadU32(&optional[slot + 4]);
    if (resourceAddress == 0 || resourceSize == 0)
        return std::nullopt;

    // The section table starts where the declared size of the optional header ends, not after a
    // fixed size.
    location.sectionTable = location.optionalHeader + optionalSize;
    if (location.sectionTable > file.size() ||
        sectionCount * kSectionHeaderSize > file.size() - location.sectionTable)
        return std::nullopt;
    std::vector<unsigned char> table(sectionCount * kSectionHeaderSize);
    if (!file.read(location.sectionTable, table.data(), table.size()))
        return std::nullopt;
    std::vector<Section> sections;
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const unsigned char *header = &table[i * kSectionHeaderSize];
        const std::uint32_t virtualSize = loadU32(header + 8);
        const std::uint32_t rawSize = loadU32(header + 16);
        // A virtual size of 0 means that the raw size alone counts. Otherwise the smaller one
        // does: virtual 0x1234 with raw 0x1400 gives 0x1234, virtual 0x3000 with raw 0x1400 gives
        // 0x1400, the rest being zeros in memory only.
        sections.push_back({loadU32(header + 12),
                            virtualSize ? std::min(virtualSize, rawSize) : rawSize,
                            loadU32(header + 20)});
    }

    const auto areaOffset = fileOffsetOf(sections, resourceAddress, resourceSize);
    // The section headers may declare more than the file holds, so the mapped range is compared
    // with the file's real size as well.
    if (!areaOffset || *areaOffset > file.size() || resourceSize > file.size() - *areaOffset)
        return std::nullopt;
    const ResourceArea area(file, *areaOffset, resourceSize);
    location.rootDirectory = *areaOffset;

    const auto types = area.directory(0);
    if (!types)
        return std::nullopt;
    const auto type = std::find_if(types->begin(), types->end(), [](const DirectoryEntry &entry) {
        return entry.name == kVersionResourceType;
    });
    if (type == types->end() || !isSubdirectory(*type))
        return std::nullopt;
    // The entry's place in the vector is its place in the file: index 2 lies 16 + 2 * 8 = 32 bytes
    // after the directory's start.
    location.typeEntry =
        entryOffset(location.rootDirectory, static_cast<std::size_t>(type - types->begin()));

    const auto names = area.directory(subdirectoryOffset(*type));
    if (!names || names->empty() || !isSubdirectory(names->front()))
        return std::nullopt;
    location.nameDirectory = area.fileOffset(subdirectoryOffset(*type));

    const auto languages = area.directory(subdirectoryOffset(names->front()));
    if (!languages || languages->empty() || isSubdirectory(languages->front()))
        return std::nullopt;
    location.languageDirectory = area.fileOffset(subdirectoryOffset(names->front()));

    unsigned char dataEntry[kDataEntrySize];
    // The target serves as an offset unmasked, because the test above has shown its top bit to be
    // clear.
    if (!area.read(languages->front().target, dataEntry, sizeof dataEntry))
        return std::nullopt;
    location.dataEntry = area.fileOffset(languages->front().target);
    location.dataSize = loadU32(dataEntry + 4);
    // A data entry holds an image address, not an offset in the resource area, so it goes through
    // the section table and the data may lie outside that area.
    const auto data = fileOffsetOf(sections, loadU32(dataEntry), location.dataSize);
    if (!data || *data > file.size() || location.dataSize > file.size() - *data)
        return std::nullopt;
    location.data = *data;
    return location;
}

} // namespace formats::versionlib
