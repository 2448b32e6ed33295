#pragma once

// The time conversion of the Windows clock backend. Private to that backend and its tests.

#include <windows.h>

#include <cstdint>
#include <optional>

namespace platform::native {

// The UTC time msecsSinceEpoch (milliseconds since 1970-01-01 00:00 UTC) as SetSystemTime takes
// it; nothing when it lies outside what a FILETIME can hold for FileTimeToSystemTime (before
// 1601-01-01 00:00 UTC or after 30828-09-14 02:48:05.477 UTC).
std::optional<SYSTEMTIME> systemTimeFor(std::int64_t msecsSinceEpoch);

} // namespace platform::native
