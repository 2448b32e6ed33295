#pragma once

#include <cstdint>

namespace platform::native {

// Sets the machine's clock to the given UTC time, milliseconds since 1970-01-01 00:00 UTC.
// Windows: SetSystemTime; Linux: clock_settime of CLOCK_REALTIME. False when the system refuses
// (no right to set the clock, a time it does not accept); a time outside what the system call
// can be given (before 1601 or after 30828 on Windows, before 1970 on Linux) is refused without
// calling it.
bool setSystemClock(std::int64_t msecsSinceEpoch);

} // namespace platform::native
