/*
 * Checks command line splitting and quoting from both sides. A table pairs lines with the
 * arguments splitWindowsCommandLine must give, fixed examples pin the text quoteArgument and
 * quoteProgramName produce, and a random round trip joins lists and splits them again, so the two
 * halves must agree. The first argument is the program name and follows its own rule: backslashes
 * do not escape in it, and a quote opens it only as its first character.
 */
#include "platform/cmdline.h"

#include <gtest/gtest.h>

#include <random>

using platform::joinCommandLine;
using platform::quoteArgument;
using platform::splitWindowsCommandLine;

namespace {

struct SplitCase
{
    // Becomes the test's suffix, so it must stay unique once every character but letters and
    // digits is an underscore.
    const char *name;
    std::u16string line;
    std::vector<std::u16string> arguments;
};

// Inside quotes, a doubled quote gives one literal quote and also ends the quoting. So in p """"
// a" the first quote opens, the next two give a quote and close, the fourth opens again, and the
// blank before a stays in the argument.
const SplitCase kSplitCases[] = {
    {"empty", u"", {}},
    {"one word", u"a", {u"a"}},
    {"words", u"a b\tc", {u"a", u"b", u"c"}},
    {"trailing blanks", u"a b  \t", {u"a", u"b"}},
    {"leading blank gives empty program", u" a b", {u"", u"a", u"b"}},
    {"quoted program keeps backslashes", uR"("C:\My Dir\x.exe" y)", {uR"(C:\My Dir\x.exe)", u"y"}},
    {"program ends at closing quote", uR"("a b"c d)", {u"a b", u"c", u"d"}},
    {"unquoted program is verbatim", uR"(a\"b c)", {uR"(a\"b)", u"c"}},
    {"unterminated quoted program", uR"("a b)", {u"a b"}},
    {"quoted argument", uR"(p "a b" c)", {u"p", u"a b", u"c"}},
    {"quotes inside a word", uR"(p a"b c"d)", {u"p", u"ab cd"}},
    {"empty quoted argument", uR"(p "" x)", {u"p", u"", u"x"}},
    {"empty quoted last argument", uR"(p "")", {u"p", u""}},
    {"escaped quote", uR"(p a\"b)", {u"p", uR"(a"b)"}},
    {"backslashes without quote", uR"(p a\\b\ c\\)", {u"p", uR"(a\\b\)", uR"(c\\)"}},
    {"even backslashes before quote", uR"(p a\\"b c")", {u"p", uR"(a\b c)"}},
    {"odd backslashes before quote", uR"(p a\\\"b)", {u"p", uR"(a\"b)"}},
    {"doubled quote inside quotes ends them", uR"(p "a""b c")", {u"p", uR"(a"b)", u"c"}},
    {"three quotes outside", uR"(p """a)", {u"p", uR"("a)"}},
    {"four quotes outside", uR"(p """" a")", {u"p", uR"(" a)"}},
    {"unterminated quotes take the rest", uR"(p "a b)", {u"p", u"a b"}},
    {"newline is not a separator", u"p a\nb", {u"p", u"a\nb"}},
    {"non-ascii", u"p \u00e9t\u00e9 \u65e5\u672c", {u"p", u"\u00e9t\u00e9", u"\u65e5\u672c"}},
    {"text after a zero is ignored", std::u16string(u"p a\0b", 5), {u"p", u"a"}},
};

class SplitTest : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitTest, SplitsLikeTheWindowsShell)
{
    EXPECT_EQ(splitWindowsCommandLine(GetParam().line), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitTest, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase> &info) {
                             std::string name;
                             for (const char c : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST(QuoteTest, LeavesPlainArgumentsAlone)
{
    EXPECT_EQ(quoteArgument(u"/app_id=photo2pdf"), u"/app_id=photo2pdf");
    // Without blanks or quotes nothing is wrapped, so the trailing backslash meets no quote and
    // stays single.
    EXPECT_EQ(quoteArgument(uR"(C:\dir\)"), uR"(C:\dir\)");
}

TEST(QuoteTest, QuotesWhatWouldSplit)
{
    EXPECT_EQ(quoteArgument(u""), uR"("")");
    EXPECT_EQ(quoteArgument(u"a b"), uR"("a b")");
    EXPECT_EQ(quoteArgument(uR"(a"b)"), uR"("a\"b")");
    // The last backslash is doubled, or it would escape the closing quote.
    EXPECT_EQ(quoteArgument(uR"(C:\My Dir\)"), uR"("C:\My Dir\\")");
    // One backslash before a quote becomes three: two for itself, one to escape the quote.
    EXPECT_EQ(quoteArgument(uR"(a\"b c)"), uR"("a\\\"b c")");
}

TEST(QuoteTest, ProgramNamesFollowTheirOwnRule)
{
    EXPECT_EQ(platform::quoteProgramName(uR"(C:\a\b.exe)"), uR"(C:\a\b.exe)");
    EXPECT_EQ(platform::quoteProgramName(u"/opt/My Suite/vrnlaunch.exe"),
              u"\"/opt/My Suite/vrnlaunch.exe\"");
    EXPECT_EQ(platform::quoteProgramName(u""), uR"("")");
    EXPECT_EQ(platform::quoteProgramName(uR"(a"b)"), uR"(a"b)");
    // No quoting can express this name: bare it would split at the blank, and quoted it would end
    // at its own quote.
    EXPECT_FALSE(platform::quoteProgramName(uR"(a" b)"));
    EXPECT_FALSE(platform::quoteProgramName(uR"("ab)"));
}

// Generated argument lists survive joining and splitting unchanged.
TEST(QuoteTest, JoinedListsSplitBackUnchanged)
{
    // Backslash appears twice among the ten characters, which makes runs of them before quotes
    // more frequent.
    const std::u16string alphabet = u"ab \t\"\\\\=/\u00e9";
    // The fixed seed repeats the same lists on every run, so a reported round can be reproduced.
    std::mt19937 random(20261218);
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::u16string> arguments;
        const int count = 1 + static_cast<int>(random() % 5);
        for (int i = 0; i < count; ++i) {
            std::u16string argument;
            // Zero to six characters, so empty arguments occur too.
            const int length = static_cast<int>(random() % 7);
            for (int j = 0; j < length; ++j)
                argument += alphabet[random() % alphabet.size()];
            if (i == 0) // a program name never holds a quote together with white space
                argument.erase(std::remove(argument.begin(), argument.end(), u'"'), argument.end());
            arguments.push_back(argument);
        }
        const std::optional<std::u16string> line = joinCommandLine(arguments);
        ASSERT_TRUE(line);
        ASSERT_EQ(splitWindowsCommandLine(*line), arguments) << "round " << round;
    }
}

} // namespace
