// The Windows clock backend's conversion, which decides what reaches SetSystemTime. The clock
// itself is never set here.
#include "platform/win/systemclock_win.h"
#include "support/testname.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

struct Moment
{
    int year, month, day, hour, minute, second, milliseconds;
};

struct ConversionCase
{
    const char *name;
    std::int64_t msecs;
    std::optional<Moment> moment; // none: refused
};

constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Each limit stands beside its neighbour one millisecond further on. The last accepted value is
// 9223372036854770000 ticks of 100 ns since 1601, just under 2^63; one more millisecond passes it.
// The row that wrapped is 18572971881709560000 ticks, above 2^64; the remainder of
// 126227808000008384 is 400 years, so unchecked 64-bit arithmetic would give the start of 2001.
const ConversionCase kCases[] = {
    {"epoch", 0, Moment{1970, 1, 1, 0, 0, 0, 0}},
    {"an ordinary time", 1700000000123, Moment{2023, 11, 14, 22, 13, 20, 123}},
    {"first moment of 1601", -11644473600000, Moment{1601, 1, 1, 0, 0, 0, 0}},
    {"before 1601", -11644473600001, std::nullopt},
    {"last moment a FILETIME holds", 910692730085477, Moment{30828, 9, 14, 2, 48, 5, 477}},
    {"after the last FILETIME", 910692730085478, std::nullopt},
    {"far future that wrapped to 2001", 1845652714570956, std::nullopt},
    {"largest value", kMax, std::nullopt},
    {"smallest value", kMin, std::nullopt},
};

class SystemTimeTest : public testing::TestWithParam<ConversionCase>
{
};

TEST_P(SystemTimeTest, IsTheTimeOrNothing)
{
    const std::optional<SYSTEMTIME> time = platform::native::systemTimeFor(GetParam().msecs);
    // Stops on a mismatch, so moment is dereferenced below only when the case has one.
    ASSERT_EQ(time.has_value(), GetParam().moment.has_value());
    if (!time)
        return;
    // The fields are compared one by one; wDayOfWeek is left out, as Moment has no counterpart for
    // it.
    const Moment &moment = *GetParam().moment;
    EXPECT_EQ(time->wYear, moment.year);
    EXPECT_EQ(time->wMonth, moment.month);
    EXPECT_EQ(time->wDay, moment.day);
    EXPECT_EQ(time->wHour, moment.hour);
    EXPECT_EQ(time->wMinute, moment.minute);
    EXPECT_EQ(time->wSecond, moment.second);
    EXPECT_EQ(time->wMilliseconds, moment.milliseconds);
}

INSTANTIATE_TEST_SUITE_P(Times, SystemTimeTest, testing::ValuesIn(kCases), testsupport::CaseName());

} // namespace
