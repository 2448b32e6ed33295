/*
 * Checks the UTF-16 and UTF-8 conversions in both directions: sound text comes back unchanged, and
 * malformed input turns into U+FFFD.
 */
#include "platform/utf.h"

#include <gtest/gtest.h>

namespace {

TEST(UtfTest, RoundTripsEveryPlane)
{
    const std::u16string text = u"a\u00e9\u65e5\U0001F600z";
    const std::string utf8 = platform::utf16ToUtf8(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80z");
    EXPECT_EQ(platform::utf8ToUtf16(utf8), text);
}

TEST(UtfTest, ReplacesWhatIsNotText)
{
    EXPECT_EQ(platform::utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(platform::utf8ToUtf16("\xC0\xAF"), u"\uFFFD\uFFFD");    // overlong
    EXPECT_EQ(platform::utf8ToUtf16("\xE6\x97"), u"\uFFFD");          // truncated
    EXPECT_EQ(platform::utf8ToUtf16("\xED\xA0\x80"), u"\uFFFD");      // encoded surrogate
    // The literal is split because the b would otherwise be read as one more hex digit of the
    // escape.
    EXPECT_EQ(platform::utf8ToUtf16("a\xFF" "b"), u"a\uFFFDb");
}

} // namespace
