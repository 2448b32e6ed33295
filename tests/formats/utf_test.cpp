#include "formats/utf.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using namespace std::string_literals;

TEST(UtfTest, RoundTripsEveryPlane)
{
    const std::u16string text = u"a\u00e9\u65e5\U0001F600z";
    const std::string utf8 = formats::utf16ToUtf8(text);
    EXPECT_EQ(utf8, "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80z");
    EXPECT_EQ(formats::utf8ToUtf16(utf8), text);
}

// The first and last code point of each length, one at a time, in both directions.
TEST(UtfTest, EncodesTheEdgesOfEachLength)
{
    const struct
    {
        std::u16string text;
        std::string bytes;
    } cases[] = {
        {u"\u007F", "\x7F"},
        {u"\u0080", "\xC2\x80"},
        {u"\u07FF", "\xDF\xBF"},
        {u"\u0800", "\xE0\xA0\x80"},
        {u"\uFFFF", "\xEF\xBF\xBF"},
        {u"\U00010000", "\xF0\x90\x80\x80"},
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(formats::utf16ToUtf8(c.text), c.bytes);
        EXPECT_EQ(formats::utf8ToUtf16(c.bytes), c.text);
    }
}

// ASCII before, around and after other characters at every place of a block of eight: the
// ASCII part is narrowed in blocks, the rest one character at a time.
TEST(UtfTest, AsciiAtEveryPlaceAroundOtherCharacters)
{
    for (std::size_t length = 0; length <= 20; ++length) {
        const std::u16string ascii(length, u'k');
        EXPECT_EQ(formats::utf16ToUtf8(ascii), std::string(length, 'k'));
        for (std::size_t at = 0; at <= length; ++at) {
            const std::u16string text = ascii.substr(0, at) + u"\u00e9" + ascii.substr(at);
            const std::string expected =
                std::string(at, 'k') + "\xC3\xA9" + std::string(length - at, 'k');
            EXPECT_EQ(formats::utf16ToUtf8(text), expected) << length << " " << at;
        }
    }
    EXPECT_EQ(formats::utf16ToUtf8(u"abcdefg\u007f"), "abcdefg\x7F");
    EXPECT_EQ(formats::utf16ToUtf8(u"abcdefg\u0080"), "abcdefg\xC2\x80");
}

TEST(UtfTest, ReplacesWhatIsNotText)
{
    EXPECT_EQ(formats::utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(formats::utf16ToUtf8(u"a"s + char16_t(0xDC00) + char16_t(0xD800) + u"z"),
              "a\xEF\xBF\xBD\xEF\xBF\xBDz");
}

// Malformed UTF-8 as Windows' UTF-8 code page replaces it (observed with MultiByteToWideChar,
// code page 65001, no flags).
struct Utf8Case
{
    const char *name;
    std::string bytes;
    std::u16string text;
};

const Utf8Case kUtf8Cases[] = {
    {"byte that starts nothing", "a\xFFz", u"a\uFFFDz"},
    {"stray continuation bytes", "a\x80\xBFz", u"a\uFFFD\uFFFDz"},
    {"lead bytes C0 and C1", "\xC0\xAF\xC1\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"lead bytes above F4", "\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"lead byte without continuation", "a\xC2z\xE6\xC2\xA9", u"a\uFFFDz\uFFFD\u00A9"},
    {"cut short",
     "\xE6\x97z\xF0\x9F\x98"
     "c\xE6\x97",
     u"\uFFFDz\uFFFDc\uFFFD"},
    {"overlong three bytes", "\xE0\x80\x80", u"\uFFFD\uFFFD"},
    {"overlong four bytes", "\xF0\x8F\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD"},
    {"encoded surrogate cut short", "\xED\xA0z", u"\uFFFDz"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF cut short", "\xF4\x90\x80z", u"\uFFFD\uFFFDz"},
    {"smallest and largest of each length",
     "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"
     "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
     u"\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF"},
    {"zero bytes stay", "a\0b"s, u"a\0b"s},
    // Windows (wine) drops the rest when a sequence is cut short just before the end; we keep it.
    {"cut short before the end", "a\xF4z", u"a\uFFFDz"},
};

class Utf8CaseTest : public testing::TestWithParam<Utf8Case>
{
};

TEST_P(Utf8CaseTest, ReplacesLikeTheUtf8CodePage)
{
    EXPECT_EQ(formats::utf8ToUtf16(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8CaseTest, testing::ValuesIn(kUtf8Cases),
                         [](const testing::TestParamInfo<Utf8Case> &instance) {
                             std::string name;
                             for (const char c : std::string(instance.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

} // namespace
