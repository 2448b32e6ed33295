#pragma once

#include "formats/win32error.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::native {

// The system directory of 32-bit programs on 64-bit Windows, as a buffer of capacity code units
// receives it; empty on failure, with error set to the system's error code (otherwise 0).
// Windows: GetSystemWow64DirectoryW; an answer that does not fit fails with
// kErrorInsufficientBuffer. Linux has no such directory: always empty with
// kErrorCallNotImplemented, as on 32-bit Windows.
std::u16string systemWow64Directory(std::size_t capacity, std::uint32_t &error);

} // namespace platform::native
