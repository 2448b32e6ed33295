/*
 * Moves the system clock by the difference between two numbers given as option texts. One strict
 * parser serves both the messages about bad values and the target arithmetic, so the two agree on
 * what counts as a number. The setting path computes the target, tests it against the platform's
 * range, and then wraps the actual change in enabling and disabling a privilege. Clock, trace and
 * privilege access all go through platform::calls(), and no state is kept here between calls.
 */
#include "clock/clocksync.h"

#include "platform/calls.h"

#include <QDateTime>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr char16_t kSystemTimePrivilege[] = u"SeSystemtimePrivilege";

// The value of a text made only of decimal digits that fits 64 unsigned bits; nothing for any
// other text (empty, a sign, blanks, letters, overflow).
std::optional<std::uint64_t> parseMilliseconds(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        const unsigned digit = c.unicode() - u'0';
        // Tests before multiplying, since the product itself could wrap and look valid. With value
        // 1844674407370955161, a next digit of 5 gives exactly the 64-bit maximum and passes,
        // while 6 lowers the limit to 1844674407370955160 and is refused.
        if (value > (kMax - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

constexpr char kInternetTime[] = "internettime";
constexpr char kLocalTime[] = "localtime";

void trace(const QString &text)
{
    platform::calls().writeTrace(text.toStdU16String());
}

} // namespace

QString clockValuesProblem(const OptionMap &options)
{
    // Stops at the first problem, so when both options are bad only "internettime" is named.
    for (const char *name : {kInternetTime, kLocalTime}) {
        const QString key = QLatin1String(name);
        if (!options.contains(key))
            return QLatin1Char('-') + key + QLatin1String(" is missing");
        if (!parseMilliseconds(options.value(key)))
            return QLatin1Char('-') + key + QLatin1String("=\"") + options.value(key) +
                   QLatin1String("\" is not milliseconds since 1970 (decimal digits, 64 bits)");
    }
    return {};
}

namespace {

// The clock's target for the request at the time now: now shifted by the caller's difference,
// wrapping as 64-bit two's complement (the clock is set from this UTC value, so no local-time
// ambiguity arises); nothing when a value is no number.
std::optional<std::int64_t> clockTarget(const OptionMap &options, qint64 now)
{
    const std::optional<std::uint64_t> internetTime =
        parseMilliseconds(options.value(QLatin1String(kInternetTime)));
    const std::optional<std::uint64_t> localTime =
        parseMilliseconds(options.value(QLatin1String(kLocalTime)));
    if (!internetTime || !localTime)
        return std::nullopt;
    // Unsigned arithmetic keeps a passing dip below zero well defined: now 1000, localtime 5000
    // and internettime 6000 wrap after the subtraction and come back to 2000.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(now) - *localTime + *internetTime);
}

} // namespace

QString clockTargetProblem(const OptionMap &options, qint64 now)
{
    const std::optional<std::int64_t> target = clockTarget(options, now);
    const std::int64_t latest = platform::calls().latestSystemClockMsecs();
    // An empty result therefore also covers values that did not parse; a caller has to rule those
    // out separately before taking it as permission to set the clock.
    if (!target || (*target >= 0 && *target <= latest))
        return {};
    return QLatin1String("the target time ") + QString::number(*target) +
           QLatin1String(" ms since 1970 is out of range (the system's clock takes 0 to ") +
           QString::number(latest) + QLatin1String(")");
}

int syncSystemTime(const OptionMap &options)
{
    // Read once, so that the range test below judges the same target that is later handed to the
    // system.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const std::optional<std::int64_t> target = clockTarget(options, now);
    if (!target) {
        trace(QLatin1String("clock not set: ") + clockValuesProblem(options));
        return -1;
    }
    const QString outOfRange = clockTargetProblem(options, now);
    if (!outOfRange.isEmpty()) {
        trace(QLatin1String("clock not set: ") + outOfRange);
        return 1;
    }

    // The result is not examined: whether the clock was set is decided by setSystemClock alone,
    // and the privilege is disabled again on either outcome.
    enablePrivilege(kSystemTimePrivilege, 1);
    const bool set = platform::calls().setSystemClock(*target);
    enablePrivilege(kSystemTimePrivilege, 0);
    if (!set)
        trace(QLatin1String("clock not set: the system refused the change (it takes the "
                            "privilege to set the system time)"));
    return set ? 0 : 1;
}

platform::HResult enablePrivilege(const char16_t *name, int enable)
{
    if (!name || name[0] == u'\0')
        return platform::kEInvalidArg;
    return platform::calls().setProcessPrivilege(name, enable != 0) ? platform::kSOk
                                                                    : platform::kEFail;
}
