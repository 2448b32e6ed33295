#include "cmdline_cases.h"
#include "formats/cmdline.h"

#include <gtest/gtest.h>

using cmdlinecases::kSplitCases;
using cmdlinecases::SplitCase;
using platform::joinCommandLine;
using platform::quoteArgument;
using platform::splitWindowsCommandLine;

namespace {

class SplitTest : public testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitTest, SplitsLikeTheWindowsShell)
{
    EXPECT_EQ(splitWindowsCommandLine(GetParam().line), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitTest, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase> &instance) {
                             return cmdlinecases::caseName(instance.param.name);
                         });

TEST(QuoteTest, LeavesPlainArgumentsAlone)
{
    EXPECT_EQ(quoteArgument(u"/app_id=photo2pdf"), u"/app_id=photo2pdf");
    EXPECT_EQ(quoteArgument(uR"(C:\dir\)"), uR"(C:\dir\)");
}

TEST(QuoteTest, QuotesWhatWouldSplit)
{
    EXPECT_EQ(quoteArgument(u""), uR"("")");
    EXPECT_EQ(quoteArgument(u"a b"), uR"("a b")");
    EXPECT_EQ(quoteArgument(uR"(a"b)"), uR"("a\"b")");
    EXPECT_EQ(quoteArgument(uR"(C:\My Dir\)"), uR"("C:\My Dir\\")");
    EXPECT_EQ(quoteArgument(uR"(a\"b c)"), uR"("a\\\"b c")");
}

TEST(QuoteTest, ProgramNamesFollowTheirOwnRule)
{
    EXPECT_EQ(platform::quoteProgramName(uR"(C:\a\b.exe)"), uR"(C:\a\b.exe)");
    EXPECT_EQ(platform::quoteProgramName(u"/opt/My Suite/vrnlaunch.exe"),
              u"\"/opt/My Suite/vrnlaunch.exe\"");
    EXPECT_EQ(platform::quoteProgramName(u""), uR"("")");
    EXPECT_EQ(platform::quoteProgramName(uR"(a"b)"), uR"(a"b)");
    EXPECT_FALSE(platform::quoteProgramName(uR"(a" b)"));
    EXPECT_FALSE(platform::quoteProgramName(uR"("ab)"));
}

// Generated argument lists survive joining and splitting unchanged.
TEST(QuoteTest, JoinedListsSplitBackUnchanged)
{
    std::mt19937 random(20261218);
    for (int round = 0; round < 5000; ++round) {
        const std::vector<std::u16string> arguments = cmdlinecases::randomArgumentList(random);
        const std::optional<std::u16string> line = joinCommandLine(arguments);
        ASSERT_TRUE(line);
        ASSERT_EQ(splitWindowsCommandLine(*line), arguments) << "round " << round;
    }
}

} // namespace
