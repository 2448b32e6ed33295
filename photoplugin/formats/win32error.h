#pragma once

#include <cstdint>

namespace formats {

// Status of a platform call: 0 on success, otherwise the Win32 error code that Windows gives the
// same failure (the Linux backends report their failures with the same codes).
using Win32Error = std::uint32_t;

constexpr Win32Error kErrorSuccess = 0;
constexpr Win32Error kErrorFileNotFound = 2;
constexpr Win32Error kErrorAccessDenied = 5;
constexpr Win32Error kErrorInvalidHandle = 6;
constexpr Win32Error kErrorNoMoreFiles = 18;
constexpr Win32Error kErrorInvalidParameter = 87;
constexpr Win32Error kErrorCallNotImplemented = 120; // e.g. no WOW64 system directory
constexpr Win32Error kErrorInsufficientBuffer = 122;
constexpr Win32Error kErrorBadPathname = 161;
constexpr Win32Error kErrorMoreData = 234;
constexpr Win32Error kErrorNoToken = 1008;
constexpr Win32Error kErrorBadDatabase = 1009; // the registry data is corrupt (ERROR_BADDB)
constexpr Win32Error kErrorInvalidSid = 1337;

} // namespace formats
