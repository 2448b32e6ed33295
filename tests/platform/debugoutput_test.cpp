// Debug output never fails visibly, whatever the text; both backends.
#include "platform/debugoutput.h"

#include <gtest/gtest.h>

namespace {

TEST(DebugOutputTest, TakesAnyText)
{
    platform::native::writeDebugOutput(u"create process failed");
    platform::native::writeDebugOutput(u"");
    platform::native::writeDebugOutput(u"\u00e9t\u00e9 \u65e5\u672c \U0001F600");
    platform::native::writeDebugOutput(std::u16string(1, char16_t(0xD800)) + u"%s%n");
    platform::native::writeDebugOutput(std::u16string(100000, u'x'));
}

TEST(DebugOutputTest, VariableTurnsTheCopyOnUnlessEmptyOrZero)
{
    const struct
    {
        const char *value;
        bool requested;
    } cases[] = {{nullptr, false}, {"", false},   {"0", false},
                 {"1", true},      {"yes", true}, {"00", true}};
    for (const auto &c : cases)
        EXPECT_EQ(platform::debugToStandardErrorRequested(c.value), c.requested)
            << (c.value ? c.value : "(unset)");
}

} // namespace
