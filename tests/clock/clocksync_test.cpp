/*
 * Tests of setting the system clock from a pair of option texts, with a recording fake in place of
 * the platform's calls. The clock is expected to move by the difference of the two values, between
 * raising and dropping a privilege. Status -1 stands for unusable values, 1 for a target out of
 * range or a refused clock, and 0 for success. The fake has to be installed before the call under
 * test, since the expectations read the events, clock settings and trace texts it collected.
 */
#include "clock/clocksync.h"

#include "support/noclockcapability.h"
#include "support/recordingcalls.h"
#include "support/testname.h"

#include "platform/systemclock.h"

#include <QDateTime>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

using testsupport::RecordingCalls;

namespace {

PHOTOPLUGIN_NO_CLOCK_CAPABILITY();

struct SyncCase
{
    const char *name;
    // No value means the option is left out of the map altogether, while an empty text is an
    // option that is present but empty; both are refused.
    std::optional<QString> internetTime;
    std::optional<QString> localTime;
    std::optional<std::int64_t> shift; // of the clock, in milliseconds; none: status -1
};

// The shift is the internet time minus the local time in unsigned 64-bit arithmetic, read as
// signed: 18446744073709551615 minus 0 gives -1. The overflow row is one above that largest value
// and no longer fits.
const SyncCase kSyncCases[] = {
    {"ten seconds ahead", "1700000010000", "1700000000000", 10000},
    {"equal values", "1700000000000", "1700000000000", 0},
    {"set back", "1700000000000", "1700000090500", -90500},
    {"zeros", "0", "0", 0},
    {"largest values", "18446744073709551615", "18446744073709551615", 0},
    {"differences wrap in 64 bits", "18446744073709551615", "0", -1},
    {"leading zeros", "0010", "0", 10},
    {"local time missing", "1700000000000", std::nullopt, std::nullopt},
    {"internet time missing", std::nullopt, "1700000000000", std::nullopt},
    {"both missing", std::nullopt, std::nullopt, std::nullopt},
    {"local time empty", "1700000000000", "", std::nullopt},
    {"internet time empty", "", "5", std::nullopt},
    {"letters", "17000000a0000", "1700000000000", std::nullopt},
    {"plus sign", "+5", "5", std::nullopt},
    {"minus sign", "5", "-5", std::nullopt},
    {"leading blank", " 5", "5", std::nullopt},
    {"trailing blank", "5", "5 ", std::nullopt},
    {"hexadecimal", "0x10", "0", std::nullopt},
    {"overflow", "18446744073709551616", "0", std::nullopt},
    {"non-ascii digits", QString::fromUtf16(u"\u0665"), "5", std::nullopt},
};

class SyncTest : public testing::TestWithParam<SyncCase>
{
};

// Runs one row through the whole call and checks either the refusal or the complete sequence of
// platform calls.
TEST_P(SyncTest, SetsTheShiftedClockOrTouchesNothing)
{
    // An option the call has no use for is present in each row and must not disturb the result.
    OptionMap options{{"unrelated", "1"}};
    if (GetParam().internetTime)
        options.insert("internettime", *GetParam().internetTime);
    if (GetParam().localTime)
        options.insert("localtime", *GetParam().localTime);
    RecordingCalls fake;
    platform::ScopedCalls scoped(fake);

    // The call reads the current time itself, so the exact target is unknown; readings taken
    // before and after it enclose the target.
    const std::int64_t before = QDateTime::currentMSecsSinceEpoch();
    const int status = syncSystemTime(options);
    const std::int64_t after = QDateTime::currentMSecsSinceEpoch();

    if (!GetParam().shift) {
        EXPECT_EQ(status, -1);
        // A refusal must come before the first platform call, so not even the privilege is
        // touched.
        EXPECT_TRUE(fake.events.empty());
        return;
    }
    EXPECT_EQ(status, 0);
    // The order matters: the privilege has to be held while the clock is set and must be given up
    // afterwards.
    EXPECT_EQ(fake.events, (std::vector<std::string>{"privilege on", "clock", "privilege off"}));
    // An assertion that stops the test, because the next lines index the first setting.
    ASSERT_EQ(fake.clockSettings.size(), 1u);
    // With the shift 10000, the setting must lie between 10000 ms after the first reading and
    // 10000 ms after the second.
    EXPECT_GE(fake.clockSettings[0], before + *GetParam().shift);
    EXPECT_LE(fake.clockSettings[0], after + *GetParam().shift);
    for (const RecordingCalls::Privilege &privilege : fake.privileges)
        EXPECT_EQ(privilege.name, u"SeSystemtimePrivilege");
}

INSTANTIATE_TEST_SUITE_P(Values, SyncTest, testing::ValuesIn(kSyncCases), testsupport::CaseName());

// A target before 1970 or after the latest time the system's clock takes is refused with 1
// before any system call (neither the privilege nor the clock), in a line naming it out of range.
// The year 10000 is past Linux's limit; Windows takes it.
TEST(SyncSystemTime, TargetOutOfRangeGivesOneBeforeAnySystemCall)
{
    // The first row's target is the start of the year 10000 plus the present time, about
    // 255000000000000 ms. A system whose limit lies above 300000000000000 takes it, others refuse
    // it.
    const bool year10000Taken = platform::native::latestSystemClockMsecs() > 300000000000000;
    const struct
    {
        const char *internetTime;
        const char *localTime;
        bool refused;
    } cases[] = {
        {"253402300800000", "0", !year10000Taken},
        {"9223372036854775807", "0", true}, // wraps to before 1970
        {"0", "99999999999999", true},      // before 1970
        {"1000000000000000", "0", true},    // the year 33658, past every system's limit
    };
    // The target is the current time plus the difference, so the row "0", "99999999999999" lands
    // far below zero for any present-day clock.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.internetTime + std::string(" ") + c.localTime);
        RecordingCalls fake;
        platform::ScopedCalls scoped(fake);
        const OptionMap options{{"internettime", c.internetTime}, {"localtime", c.localTime}};
        // Where the system does take the year 10000, the row turns into a success with exactly one
        // clock setting.
        if (!c.refused) {
            EXPECT_EQ(syncSystemTime(options), 0);
            EXPECT_EQ(fake.clockSettings.size(), 1u);
            continue;
        }
        EXPECT_EQ(syncSystemTime(options), 1);
        EXPECT_TRUE(fake.events.empty());
        // One trace text is expected, no more, and it must exist before it is read below.
        ASSERT_EQ(fake.traceTexts.size(), 1u);
        const QString trace = QString::fromStdU16String(fake.traceTexts[0]);
        // The pattern allows a minus sign because two of the targets are negative, and it leaves
        // the number open because that depends on the current time.
        EXPECT_TRUE(trace.contains(QRegularExpression(
            "^clock not set: the target time -?[0-9]+ ms since 1970 is out of range ")))
            << trace.toStdString();
    }
}

// The range's edges at a fixed time: 1970-01-01 00:00 UTC and the latest time the clock takes
// are in range, one millisecond beyond either is not.
TEST(ClockTargetProblem, RangeEndsAtTheSystemsLimits)
{
    // The limit is asked of the platform rather than written down, so the same expectations hold
    // on each system.
    const QString latest = QString::number(platform::native::latestSystemClockMsecs());
    const QString beyond = QString::number(platform::native::latestSystemClockMsecs() + 1);
    // With the current time passed as 0, the target is simply the internet time minus the local
    // time. An empty text means there is no problem.
    EXPECT_EQ(clockTargetProblem({{"internettime", "0"}, {"localtime", "0"}}, 0), "");
    EXPECT_EQ(clockTargetProblem({{"internettime", latest}, {"localtime", "0"}}, 0), "");
    EXPECT_EQ(clockTargetProblem({{"internettime", "0"}, {"localtime", "1"}}, 0),
              "the target time -1 ms since 1970 is out of range (the system's clock takes 0 to " +
                  latest + ")");
    EXPECT_EQ(clockTargetProblem({{"internettime", beyond}, {"localtime", "0"}}, 0),
              "the target time " + beyond +
                  " ms since 1970 is out of range (the system's clock takes 0 to " + latest + ")");
    // A value that is no number is clockValuesProblem's to say.
    EXPECT_EQ(clockTargetProblem({{"internettime", "x"}, {"localtime", "1"}}, 0), "");
}

// Both the clock and the privilege fail here. The status 1 comes from the clock, and the privilege
// is still dropped after the failure.
TEST(SyncSystemTime, RefusedClockGivesOneAndStillDropsThePrivilege)
{
    RecordingCalls fake;
    fake.clockResult = false;
    fake.privilegeResult = false; // not reported on its own
    platform::ScopedCalls scoped(fake);
    EXPECT_EQ(syncSystemTime({{"internettime", "5"}, {"localtime", "5"}}), 1);
    EXPECT_EQ(fake.events, (std::vector<std::string>{"privilege on", "clock", "privilege off"}));
}

// A failed privilege request does not stop the attempt: the clock accepts the setting, so the
// status is 0.
TEST(SyncSystemTime, PrivilegeFailureAloneIsIgnored)
{
    RecordingCalls fake;
    fake.privilegeResult = false;
    platform::ScopedCalls scoped(fake);
    EXPECT_EQ(syncSystemTime({{"internettime", "5"}, {"localtime", "5"}}), 0);
}

// A null name and an empty one are refused alike, whether the flag asks to enable or to disable.
TEST(EnablePrivilege, RejectsAMissingNameWithoutAskingThePlatform)
{
    RecordingCalls fake;
    platform::ScopedCalls scoped(fake);
    EXPECT_EQ(enablePrivilege(nullptr, 1), platform::kEInvalidArg);
    EXPECT_EQ(enablePrivilege(u"", 1), platform::kEInvalidArg);
    EXPECT_EQ(enablePrivilege(u"", 0), platform::kEInvalidArg);
    EXPECT_TRUE(fake.events.empty());
}

// Any flag other than 0 enables, as the -7 shows, and the platform's failure comes back as kEFail.
TEST(EnablePrivilege, PassesTheNameAndTheFlag)
{
    RecordingCalls fake;
    platform::ScopedCalls scoped(fake);
    EXPECT_EQ(enablePrivilege(u"SeSystemtimePrivilege", 1), platform::kSOk);
    EXPECT_EQ(enablePrivilege(u"SeSystemtimePrivilege", 0), platform::kSOk);
    EXPECT_EQ(enablePrivilege(u"Other", -7), platform::kSOk);
    fake.privilegeResult = false;
    EXPECT_EQ(enablePrivilege(u"Other", 1), platform::kEFail);
    // The fourth entry belongs to the call that failed; the fake records a request whatever its
    // result.
    EXPECT_EQ(fake.events, (std::vector<std::string>{"privilege on", "privilege off",
                                                     "privilege on", "privilege on"}));
    // Index 2 is the call with the flag -7, the first to use another name.
    EXPECT_EQ(fake.privileges[2].name, u"Other");
}

} // namespace
