#include "platform/win/systemclock_win.h"
#include "platform/systemclock.h"

#include <limits>

namespace platform::native {

namespace {

// FILETIME counts 100 ns units from 1601-01-01 UTC, up to the largest signed 64-bit count.
constexpr std::int64_t kEpochDifferenceMsecs = 11644473600000LL;
constexpr std::int64_t kTicksPerMsec = 10000;
constexpr std::int64_t kLatestMsecs =
    std::numeric_limits<std::int64_t>::max() / kTicksPerMsec - kEpochDifferenceMsecs;

} // namespace

std::optional<SYSTEMTIME> systemTimeFor(std::int64_t msecsSinceEpoch)
{
    // Checked before any arithmetic, so nothing overflows or wraps.
    if (msecsSinceEpoch < -kEpochDifferenceMsecs || msecsSinceEpoch > kLatestMsecs)
        return std::nullopt;
    const auto ticks =
        static_cast<std::uint64_t>((msecsSinceEpoch + kEpochDifferenceMsecs) * kTicksPerMsec);
    FILETIME fileTime;
    fileTime.dwLowDateTime = static_cast<DWORD>(ticks);
    fileTime.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    SYSTEMTIME systemTime;
    if (!FileTimeToSystemTime(&fileTime, &systemTime))
        return std::nullopt;
    return systemTime;
}

bool setSystemClock(std::int64_t msecsSinceEpoch)
{
    const std::optional<SYSTEMTIME> systemTime = systemTimeFor(msecsSinceEpoch);
    return systemTime && SetSystemTime(&*systemTime) != 0;
}

std::int64_t latestSystemClockMsecs()
{
    // 30828-01-01 00:00 UTC less one millisecond.
    return 910670515199999LL;
}

} // namespace platform::native
