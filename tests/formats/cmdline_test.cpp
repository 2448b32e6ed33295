/*
 * Tests the command-line splitter and the quoting that has to be its inverse. The splitter is held
 * against the shared table and, on generated lines, against a slower reference written out below.
 * Quoting is checked by literal results and then by joining generated lists and splitting them
 * again, which succeeds only if both sides treat backslashes and quotes alike. The generators are
 * seeded with constants, so a failing round comes back in the next run.
 */
#include "cmdline_cases.h"
#include "formats/cmdline.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

using cmdlinecases::kSplitCases;
using cmdlinecases::SplitCase;
using formats::joinCommandLine;
using formats::quoteArgument;
using formats::splitWindowsCommandLine;

namespace {

class SplitTest : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitTest, SplitsLikeTheWindowsShell)
{
    EXPECT_EQ(formats::splitWindowsCommandLine(GetParam().line), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitTest, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase> &instance) {
                             // The test names come from the table, so its names must stay distinct
                             // once punctuation and blanks have become underscores.
                             return cmdlinecases::caseName(instance.param.name);
                         });

// The rules one character at a time, as the splitter's comment states them: the splitter copies
// whole runs and counts backslashes back from a quote, and must agree with this on every line.
std::vector<std::u16string> splitCharacterByCharacter(std::u16string_view text)
{
    std::vector<std::u16string> arguments;
    // Without a NUL, find() gives npos and substr() keeps the whole text.
    text = text.substr(0, text.find(u'\0'));
    if (text.empty())
        return arguments;
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    std::u16string current;
    std::size_t i = 0;
    // In the program name a backslash is an ordinary character, and a quote matters only in first
    // place, where the next quote ends the name. No blank is needed after it: "a b"c d gives the
    // program a b, then c and d.
    if (text[0] == u'"') {
        for (i = 1; i < text.size() && text[i] != u'"'; ++i)
            current += text[i];
        if (i < text.size())
            ++i;
    } else {
        for (; i < text.size() && !blank(text[i]); ++i)
            current += text[i];
    }
    arguments.push_back(current);
    current.clear();
    while (i < text.size() && blank(text[i]))
        ++i;
    // Trailing blanks add no empty argument.
    if (i == text.size())
        return arguments;
    bool inQuotes = false;
    // Backslashes are counted and held back, because their meaning depends on whether a quote
    // follows.
    std::size_t backslashes = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        if (c == u'\\') {
            ++backslashes;
            ++i;
            continue;
        }
        if (c != u'"') {
            // No quote followed, so the held backslashes are literal, all of them.
            current.append(backslashes, u'\\');
            backslashes = 0;
            if (blank(c) && !inQuotes) {
                arguments.push_back(current);
                current.clear();
                while (i < text.size() && blank(text[i]))
                    ++i;
                if (i == text.size())
                    return arguments;
                continue;
            }
            current += c;
            ++i;
            continue;
        }
        // Before a quote, each pair of backslashes gives one, and an odd one left over makes the
        // quote literal. Three backslashes and a quote give one backslash and one quote.
        current.append(backslashes / 2, u'\\');
        if (backslashes % 2 == 1) {
            current += u'"';
            ++i;
        }
        backslashes = 0;
        std::size_t run = 0;
        for (; i < text.size() && text[i] == u'"'; ++i)
            ++run;
        // An open quotation counts as one more quote in the run. Every three give a literal quote,
        // and a remainder of one leaves the quotation open. Four quotes outside give one quote and
        // stay open; two inside make three, so they give one quote and close. With no quotes left
        // after an escaped one, the state stays as it was.
        const std::size_t total = (inQuotes ? 1 : 0) + run;
        current.append(total / 3, u'"');
        inQuotes = total % 3 == 1;
    }
    // The text can end inside quotes or after backslashes; what was gathered is still an argument,
    // even when empty.
    current.append(backslashes, u'\\');
    arguments.push_back(current);
    return arguments;
}

TEST(SplitTest, GeneratedLinesSplitAsTheRulesOneCharacterAtATime)
{
    std::mt19937 random(31);
    for (int round = 0; round < 20000; ++round) {
        std::u16string line = cmdlinecases::randomCommandLine(random);
        // Now and then a line that starts with a quoted program name, or one holding a NUL.
        if (round % 7 == 0)
            line.insert(0, u"\"C:\\a b\\\"");
        if (round % 11 == 0)
            line.insert(line.size() / 2, 1, u'\0');
        ASSERT_EQ(formats::splitWindowsCommandLine(line), splitCharacterByCharacter(line))
            << "round " << round;
    }
}

TEST(QuoteTest, LeavesPlainArgumentsAlone)
{
    EXPECT_EQ(formats::quoteArgument(u"/app_id=photo2pdf"), u"/app_id=photo2pdf");
    // A trailing backslash is harmless as long as no closing quote is added after it.
    EXPECT_EQ(formats::quoteArgument(uR"(C:\dir\)"), uR"(C:\dir\)");
}

TEST(QuoteTest, QuotesWhatWouldSplit)
{
    EXPECT_EQ(formats::quoteArgument(u""), uR"("")");
    EXPECT_EQ(formats::quoteArgument(u"a b"), uR"("a b")");
    EXPECT_EQ(formats::quoteArgument(uR"(a"b)"), uR"("a\"b")");
    // The last backslash is doubled because it now stands before the closing quote, which it would
    // otherwise escape.
    EXPECT_EQ(formats::quoteArgument(uR"(C:\My Dir\)"), uR"("C:\My Dir\\")");
    // The backslash before the inner quote is doubled and one more escapes the quote, which makes
    // three.
    EXPECT_EQ(formats::quoteArgument(uR"(a\"b c)"), uR"("a\\\"b c")");
}

TEST(QuoteTest, ProgramNamesFollowTheirOwnRule)
{
    EXPECT_EQ(formats::quoteProgramName(uR"(C:\a\b.exe)"), uR"(C:\a\b.exe)");
    EXPECT_EQ(formats::quoteProgramName(u"/opt/My Suite/vrnlaunch.exe"),
              u"\"/opt/My Suite/vrnlaunch.exe\"");
    EXPECT_EQ(formats::quoteProgramName(u""), uR"("")");
    EXPECT_EQ(formats::quoteProgramName(uR"(a"b)"), uR"(a"b)");
    // The blank calls for quotes around the name, but a quote inside it cannot be escaped, so
    // there is no answer. In the next case a leading quote would be read as the start of a quoted
    // name.
    EXPECT_FALSE(formats::quoteProgramName(uR"(a" b)"));
    EXPECT_FALSE(formats::quoteProgramName(uR"("ab)"));
}

// Generated argument lists survive joining and splitting unchanged.
TEST(QuoteTest, JoinedListsSplitBackUnchanged)
{
    std::mt19937 random(20261218);
    for (int round = 0; round < 5000; ++round) {
        const std::vector<std::u16string> arguments = cmdlinecases::randomArgumentList(random);
        const std::optional<std::u16string> line = formats::joinCommandLine(arguments);
        ASSERT_TRUE(line);
        ASSERT_EQ(formats::splitWindowsCommandLine(*line), arguments) << "round " << round;
    }
}

} // namespace
