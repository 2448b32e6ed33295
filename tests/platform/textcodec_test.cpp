#include "formats/utf.h"
#include "platform/textcodec.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

namespace {

using namespace std::string_literals;
using platform::native::fromUtf8;
using platform::native::toUtf8;

TEST(TextCodecTest, ConvertsBothWays)
{
    const std::u16string text = u"Support/JUXPDF \u00e9\u65e5\U0001F600";
    const std::string utf8 = "Support/JUXPDF \xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80";
    EXPECT_EQ(toUtf8(text), utf8);
    EXPECT_EQ(fromUtf8(utf8), text);
    EXPECT_EQ(toUtf8(u""), "");
    EXPECT_EQ(fromUtf8(""), u"");
}

TEST(TextCodecTest, EndsAtTheFirstZero)
{
    EXPECT_EQ(toUtf8(u"a\0b"s), "a");
    EXPECT_EQ(fromUtf8("a\0b"s), u"a");
}

TEST(TextCodecTest, ReplacesWhatIsNotText)
{
    EXPECT_EQ(toUtf8(u"a"s + char16_t(0xD800) + u"z" + char16_t(0xDC00)),
              "a\xEF\xBF\xBDz\xEF\xBF\xBD");
    EXPECT_EQ(toUtf8(u"a"s + char16_t(0xD800) + char16_t(0xD83D) + char16_t(0xDE00)),
              "a\xEF\xBF\xBD\xF0\x9F\x98\x80");
    EXPECT_EQ(fromUtf8("a\xFF\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\xE6\x97z"),
              u"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDz");
}

// Random text from the pieces that decoders get wrong: our converters against the platform's.
// On Linux the backend is our converter, so this compares something only on Windows.
TEST(TextCodecTest, MatchesThePlatformOnRandomText)
{
    const std::string bytes[] = {"a",
                                 "\x80",
                                 "\x9F",
                                 "\xA0",
                                 "\xBF",
                                 "\xC2",
                                 "\xDF",
                                 "\xE0",
                                 "\xE6",
                                 "\xED",
                                 "\xEF",
                                 "\xF0",
                                 "\xF4",
                                 "\xF5",
                                 "\xFF",
                                 "\xC3\xA9",
                                 "\xF0\x9F\x98\x80"};
    const char16_t units[] = {u'a',   u'\u00e9', u'\u65e5', 0xD800, 0xDBFF,
                              0xDC00, 0xDFFF,    0xFFFD,    0xFFFF};
    std::mt19937 random(20261218);
    for (int round = 0; round < 20000; ++round) {
        std::string utf8;
        std::u16string utf16;
        const int length = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < length; ++i) {
            utf8 += bytes[random() % std::size(bytes)];
            utf16 += units[random() % std::size(units)];
        }
        // A tail of plain text keeps the Windows (wine) decoder away from the end of its
        // input, where it drops what follows a sequence cut short.
        utf8 += "zzz";
        ASSERT_EQ(fromUtf8(utf8), formats::utf8ToUtf16(utf8)) << testing::PrintToString(utf8);
        ASSERT_EQ(toUtf8(utf16), formats::utf16ToUtf8(utf16)) << round;
    }
}

} // namespace
