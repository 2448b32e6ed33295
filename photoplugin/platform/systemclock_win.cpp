/*
 * Turns a millisecond count into a FILETIME, then into calendar fields, and sets the system clock
 * from those.
 */
#include "platform/systemclock.h"

#include <windows.h>

namespace platform::native {

bool setSystemClock(std::int64_t msecsSinceEpoch)
{
    // FILETIME counts 100 ns units from 1601-01-01 UTC.
    constexpr std::int64_t kEpochDifferenceMsecs = 11644473600000LL;
    // An earlier time would give a negative sum, which the unsigned cast below would turn into a
    // huge one.
    if (msecsSinceEpoch < -kEpochDifferenceMsecs)
        return false;
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(msecsSinceEpoch + kEpochDifferenceMsecs) * 10000u;
    FILETIME fileTime;
    fileTime.dwLowDateTime = static_cast<DWORD>(ticks);
    fileTime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    SYSTEMTIME systemTime;
    if (!FileTimeToSystemTime(&fileTime, &systemTime))
        return false;
    return SetSystemTime(&systemTime) != 0;
}

} // namespace platform::native
