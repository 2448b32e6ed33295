#pragma once

#include "formats/bytesource.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace formats::versionlib {

// A file's version resource, as readVersionResource gives it.
using VersionResource = std::optional<std::vector<unsigned char>>;

// The version resource of a PE image (see locateVersionResource): its bytes, when they start
// with a well-formed version tree that they hold whole; nullopt otherwise.
VersionResource readVersionResource(const ByteSource &file);

// What GetFileVersionInfoSizeW answers for the file: twice the resource's size plus 4 (the
// system's function keeps room after the resource for converted text and a signature), or 0
// when the file has no well-formed version resource.
std::uint32_t versionInfoSize(const ByteSource &file);
// The same for the file's resource, read before.
std::uint32_t versionInfoSize(const VersionResource &resource);

// Fills data, a buffer of length bytes, as GetFileVersionInfoW does: with the resource's first
// bytes, as many as fit, and, when 4 bytes fit after the tree, the signature "FE2X" there; the
// rest of the buffer is left as it is. A buffer too short for the whole tree receives the tree
// cut to the buffer, its root's length reduced to match, so queries on it stay inside the
// buffer. False, with data untouched, when the file has no well-formed version resource.
bool copyVersionInfo(const ByteSource &file, std::uint32_t length, void *data);
// The same for the file's resource, read before.
bool copyVersionInfo(const VersionResource &resource, std::uint32_t length, void *data);

// What VerQueryValueW answers for subBlock in a block that copyVersionInfo filled (see
// findVersionValue; the root's length bounds the search). On success value points to the value
// inside the block and length, when given, receives its length; on failure length, when given,
// becomes 0 and value is untouched. A null block or value fails.
bool queryVersionValue(const void *block, std::u16string_view subBlock, const void **value,
                       std::uint32_t *length);

} // namespace formats::versionlib
