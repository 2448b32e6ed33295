// The Linux clock backend's conversion, which decides what reaches clock_settime. The clock
// itself is never set here.
#include "platform/linux/systemclock_linux.h"
#include "support/testname.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

struct ConversionCase
{
    const char *name;
    std::int64_t msecs;
    std::optional<std::int64_t> seconds; // none: refused
    long nanoseconds;
};

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// 1700000000123 ms splits into 1700000000 s and 123 ms, which is 123000000 ns. The largest value,
// 9223372036854775807, leaves 807 ms after division by 1000, so 807000000 ns; it is refused where
// time_t has fewer than 8 bytes. In the refused rows the nanoseconds are not compared.
const ConversionCase kCases[] = {
    {"epoch", 0, 0, 0},
    {"an ordinary time", 1700000000123, 1700000000, 123000000},
    {"one millisecond before 1970", -1, std::nullopt, 0},
    {"long before 1970", -11644473600000, std::nullopt, 0},
    {"smallest value", std::numeric_limits<std::int64_t>::min(), std::nullopt, 0},
    {"largest value", kMax,
     sizeof(time_t) >= 8 ? std::optional<std::int64_t>(kMax / 1000) : std::nullopt, 807000000},
};

class ClockTimeTest : public testing::TestWithParam<ConversionCase>
{
};

TEST_P(ClockTimeTest, IsTheTimeOrNothing)
{
    const std::optional<timespec> time = platform::native::clockTimeFor(GetParam().msecs);
    // A mismatch ends the test here, so seconds is dereferenced below only when it holds a value.
    ASSERT_EQ(time.has_value(), GetParam().seconds.has_value());
    if (!time)
        return;
    EXPECT_EQ(static_cast<std::int64_t>(time->tv_sec), *GetParam().seconds);
    EXPECT_EQ(time->tv_nsec, GetParam().nanoseconds);
}

INSTANTIATE_TEST_SUITE_P(Times, ClockTimeTest, testing::ValuesIn(kCases), testsupport::CaseName());

} // namespace
