#pragma once

#include <cstdint>

namespace platform::native {

// Sets the machine's clock to the given UTC time, milliseconds since 1970-01-01 00:00 UTC.
// Windows: SetSystemTime; Linux: clock_settime of CLOCK_REALTIME. False when the system refuses
// (no right to set the clock, a time it does not accept); a time outside what the system call
// can be given (before 1601 or after 30828 on Windows, before 1970 on Linux) is refused without
// calling it.
bool setSystemClock(std::int64_t msecsSinceEpoch);

// The latest UTC time, milliseconds since 1970-01-01 00:00 UTC, that the system's clock takes:
// Windows: the end of the year 30827 (SetSystemTime's last year); Linux: the last millisecond
// before the kernel's limit for setting the clock (2^63 ns less 30 years of uptime, seconds
// below 8277292036: 2232-04-18). No system call is made.
std::int64_t latestSystemClockMsecs();

} // namespace platform::native
