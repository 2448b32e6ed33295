#pragma once

#include "formats/bytesource.h"

#include <cstdint>
#include <optional>

namespace formats::versionlib {

// The resource type of version information (RT_VERSION).
constexpr std::uint32_t kVersionResourceType = 16;

// File offsets of the structures that lead from a PE image's headers to its version resource.
struct VersionResourceLocation
{
    std::uint64_t peHeader = 0;          // the "PE\0\0" signature
    std::uint64_t optionalHeader = 0;    // its first field tells PE32 from PE32+
    std::uint64_t resourceSlot = 0;      // the data-directory slot (address, size) of resources
    std::uint64_t sectionTable = 0;      // the first section header
    std::uint64_t rootDirectory = 0;     // the resource directory of types
    std::uint64_t typeEntry = 0;         // the root's entry for kVersionResourceType
    std::uint64_t nameDirectory = 0;     // the names of version resources
    std::uint64_t languageDirectory = 0; // the languages of the first name
    std::uint64_t dataEntry = 0;         // the first language's data entry
    std::uint64_t data = 0;              // the resource's first byte
    std::uint32_t dataSize = 0;          // the resource's size in bytes
};

// Finds the version resource of a PE image, 32- or 64-bit (DLL or EXE): the resource of type
// kVersionResourceType, its first name, the first language of that name. Every header, table,
// directory, entry and the data itself is checked to lie inside the file (and, for the resource
// directories and entries, inside the resource area the headers declare); nullopt when the file
// is not a PE image, has no version resource or anything on the way is out of range. Reads a
// bounded number of times, whatever the file holds: a directory that points back into itself
// cannot make it loop.
std::optional<VersionResourceLocation> locateVersionResource(const ByteSource &file);

} // namespace formats::versionlib
