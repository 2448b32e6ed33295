/*
 * Turns epoch milliseconds into a timespec, sets the real-time clock from it and gives the latest
 * settable time.
 */
#include "platform/linux/systemclock_linux.h"
#include "platform/systemclock.h"

namespace platform::native {

std::optional<timespec> clockTimeFor(std::int64_t msecsSinceEpoch)
{
    if (msecsSinceEpoch < 0)
        return std::nullopt;
    const std::int64_t seconds = msecsSinceEpoch / 1000;
    timespec value{};
    value.tv_sec = static_cast<time_t>(seconds);
    // A time_t narrower than 64 bits could alter the seconds; comparing them back catches that.
    if (static_cast<std::int64_t>(value.tv_sec) != seconds)
        return std::nullopt;
    // 1500 ms gives 1 s and 500000000 ns.
    value.tv_nsec = static_cast<long>(msecsSinceEpoch % 1000 * 1000000);
    return value;
}

bool setSystemClock(std::int64_t msecsSinceEpoch)
{
    const std::optional<timespec> value = clockTimeFor(msecsSinceEpoch);
    return value && clock_settime(CLOCK_REALTIME, &*value) == 0;
}

std::int64_t latestSystemClockMsecs()
{
    // The kernel refuses seconds from KTIME_SEC_MAX - 30 years on (timespec64_valid_settod).
    constexpr std::int64_t kSettableSecondsLimit = 9223372036LL - 30LL * 365 * 24 * 3600;
    // The limit itself is refused, so this is the millisecond before it: 8277292035999.
    return kSettableSecondsLimit * 1000 - 1;
}

} // namespace platform::native
