#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The error that tells a system has no WOW64 system directory (ERROR_CALL_NOT_IMPLEMENTED).
constexpr std::uint32_t kErrorCallNotImplemented = 120;

// The error of a buffer too small for the answer (ERROR_INSUFFICIENT_BUFFER).
constexpr std::uint32_t kErrorInsufficientBuffer = 122;

} // namespace platform

namespace platform::native {

// The system directory of 32-bit programs on 64-bit Windows, as a buffer of capacity code units
// receives it; empty on failure, with error set to the system's error code (otherwise 0).
// Windows: GetSystemWow64DirectoryW; an answer that does not fit fails with
// kErrorInsufficientBuffer. Linux has no such directory: always empty with
// kErrorCallNotImplemented, as on 32-bit Windows.
std::u16string systemWow64Directory(std::size_t capacity, std::uint32_t &error);

} // namespace platform::native
