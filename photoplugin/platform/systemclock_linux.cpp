/*
 * Splits a millisecond count into seconds and nanoseconds for the real-time clock.
 */
#include "platform/systemclock.h"

#include <time.h>

namespace platform::native {

bool setSystemClock(std::int64_t msecsSinceEpoch)
{
    std::int64_t seconds = msecsSinceEpoch / 1000;
    std::int64_t millis = msecsSinceEpoch % 1000;
    // Division truncates towards zero, but tv_nsec must not be negative: -1 ms becomes second -1
    // plus 999 ms.
    if (millis < 0) {
        millis += 1000;
        --seconds;
    }
    timespec value{};
    value.tv_sec = static_cast<time_t>(seconds);
    if (static_cast<std::int64_t>(value.tv_sec) != seconds)
        return false;
    value.tv_nsec = static_cast<long>(millis * 1000000);
    return clock_settime(CLOCK_REALTIME, &value) == 0;
}

} // namespace platform::native
