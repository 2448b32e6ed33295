#pragma once

#include <cstdint>

namespace platform {

// Status of the module's Windows-facing routines, with the values Windows gives them.
using HResult = std::int32_t;

constexpr HResult kSOk = 0;
constexpr HResult kEFail = static_cast<HResult>(0x80004005u);
constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057u);

} // namespace platform
