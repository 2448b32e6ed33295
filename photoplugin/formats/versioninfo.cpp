/*
 * Reads a file's version resource, copies it into a caller's buffer and looks up values in such a
 * buffer. The resource's first 16-bit word is the length of its version tree; reading checks it
 * against the resource size, and copying and querying rely on it. The overloads that take a file
 * read the resource anew on each call.
 */
#include "formats/versioninfo.h"

#include "formats/peimage.h"
#include "formats/versiontree.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace formats::versionlib {

namespace {

constexpr char kSignature[4] = {'F', 'E', '2', 'X'};
// Keeps size * 2 + 4 in versionInfoSize within 32 bits.
constexpr std::uint32_t kLargestResource = (std::numeric_limits<std::uint32_t>::max() - 4) / 2;

} // namespace

VersionResource readVersionResource(const ByteSource &file)
{
    const std::optional<VersionResourceLocation> location = locateVersionResource(file);
    // The two bytes are needed for the length word read below.
    if (!location || location->dataSize < 2 || location->dataSize > kLargestResource)
        return std::nullopt;
    std::vector<unsigned char> resource(location->dataSize);
    if (!file.read(location->data, resource.data(), resource.size()))
        return std::nullopt;
    const std::size_t treeLength = loadU16(resource.data());
    if (treeLength > resource.size() || !isWellFormedVersionTree(resource.data(), treeLength))
        return std::nullopt;
    return resource;
}

std::uint32_t versionInfoSize(const ByteSource &file)
{
    return versionInfoSize(readVersionResource(file));
}

std::uint32_t versionInfoSize(const VersionResource &resource)
{
    return resource ? static_cast<std::uint32_t>(resource->size() * 2 + 4) : 0;
}

bool copyVersionInfo(const ByteSource &file, std::uint32_t length, void *data)
{
    return copyVersionInfo(readVersionResource(file), length, data);
}

bool copyVersionInfo(const VersionResource &resource, std::uint32_t length, void *data)
{
    if (!resource || (length && !data))
        return false;
    auto *out = static_cast<unsigned char *>(data);
    const std::size_t copied = std::min<std::size_t>(length, resource->size());
    if (copied)
        std::memcpy(out, resource->data(), copied);
    const std::size_t treeLength = loadU16(resource->data());
    // A cut copy gets its own length as the tree length, so a later query is bounded by what was
    // copied: 0x120 bytes of a longer tree start with 20 01.
    if (length < treeLength) {
        if (copied >= 2) {
            out[0] = static_cast<unsigned char>(copied & 0xFF);
            out[1] = static_cast<unsigned char>(copied >> 8);
        }
    } else if (length - treeLength >= sizeof kSignature) {
        std::memcpy(out + treeLength, kSignature, sizeof kSignature);
    }
    return true;
}

bool queryVersionValue(const void *block, std::u16string_view subBlock, const void **value,
                       std::uint32_t *length)
{
    if (length)
        *length = 0;
    if (!block || !value)
        return false;
    const auto *tree = static_cast<const unsigned char *>(block);
    // The bound comes from the block itself, which must hold at least as many bytes as its first
    // word says.
    const std::optional<VersionValue> found = findVersionValue(tree, loadU16(tree), subBlock);
    if (!found)
        return false;
    *value = tree + found->offset;
    if (length)
        *length = found->length;
    return true;
}

} // namespace formats::versionlib
