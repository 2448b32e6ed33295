#pragma once

// The time conversion of the Linux clock backend. Private to that backend and its tests.

#include <time.h>

#include <cstdint>
#include <optional>

namespace platform::native {

// The UTC time msecsSinceEpoch (milliseconds since 1970-01-01 00:00 UTC) as clock_settime takes
// it; nothing for a time before 1970, which the call refuses, or one whose seconds do not fit
// time_t. Later times that the kernel does not keep are left to the call to refuse.
std::optional<timespec> clockTimeFor(std::int64_t msecsSinceEpoch);

} // namespace platform::native
