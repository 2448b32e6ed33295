// Debug output takes any text, and the copy on standard error shows it whole and harmless; both
// backends.
#include "platform/debugoutput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CopyCase
{
    const char *name;
    std::u16string text;
    std::string shown; // the line on standard error, after "photoplugin: "
};

const CopyCase kCopyCases[] = {
    {"plain", u"create process failed", "create process failed"},
    {"empty", u"", ""},
    {"beyond ASCII", u"\u00e9t\u00e9 \u65e5\u672c \U0001F600",
     "\xc3\xa9t\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80"},
    // A lone surrogate becomes U+FFFD; format directives are text.
    {"lone surrogate and directives", std::u16string(1, char16_t(0xD800)) + u"%s%n",
     "\xef\xbf\xbd%s%n"},
    // The copy shows the whole text, its NUL and line end written out.
    {"control characters", std::u16string(u"cut\0lost\r\n\x1b[2J\u009b", 15),
     "cut\\x00lost\\x0d\\x0a\\x1b[2J\\u009b"},
    {"long", std::u16string(100000, u'x'), std::string(100000, 'x')},
};

// Writes each text with the copy on standard error on, and checks what standard error received.
TEST(DebugOutputTest, TakesAnyTextAndCopiesItAsShown)
{
    platform::setDebugOutputCopy(true);
    for (const CopyCase &c : kCopyCases) {
        testing::internal::CaptureStderr();
        platform::native::writeDebugOutput(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "photoplugin: " + c.shown + "\n")
            << c.name;
    }
    platform::setDebugOutputCopy(false);
}

TEST(DebugOutputTest, CopyIsOffUnlessAsked)
{
    platform::setDebugOutputCopy(false);
    testing::internal::CaptureStderr();
    platform::native::writeDebugOutput(u"create process failed");
    platform::native::writeTrace(u"only for the copy");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(platform::native::traceRequested());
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
