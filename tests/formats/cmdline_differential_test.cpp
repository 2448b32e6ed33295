// Our own splitter and quoting against the real Windows splitter (CommandLineToArgvW, reached
// through the Windows backend's native::splitCommandLine). Built only for Windows.
#include "cmdline_cases.h"
#include "formats/cmdline.h"
#include "platform/cmdline.h"
#include "platform/moduleinfo.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

using cmdlinecases::kSplitCases;
using cmdlinecases::SplitCase;
using formats::splitWindowsCommandLine;
using platform::native::splitCommandLine;

namespace {

// The text with white space, quotes and non-ASCII code units made visible, for failure messages.
std::string visible(const std::u16string &text)
{
    std::string out;
    for (const char16_t c : text) {
        if (c == u'\t') {
            out += "<TAB>";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // The longest code, "<FFFF>", takes six characters and a NUL. A character outside the
            // basic plane shows as two codes, one for each surrogate.
            char code[16];
            std::snprintf(code, sizeof code, "<%04X>", static_cast<unsigned>(c));
            out += code;
        }
    }
    return out;
}

// The brackets show where each argument begins and ends, so that empty ones and outer blanks can
// be seen: an empty argument followed by "a b" gives "[][a b]".
std::string visible(const std::vector<std::u16string> &arguments)
{
    std::string out;
    for (const std::u16string &argument : arguments)
        out += "[" + visible(argument) + "]";
    return out;
}

class DifferentialSplitTest : public testing::TestWithParam<SplitCase>
{
};

TEST_P(DifferentialSplitTest, TableCaseSplitsAsTheRealSplitter)
{
    const std::u16string &line = GetParam().line;
    // To a splitter that reads up to the first NUL, a line starting with one is as empty as a line
    // of length zero. EmptyLineGivesTheExecutablePath covers the empty line.
    if (line.empty() || line.front() == u'\0')
        GTEST_SKIP() << "the real splitter answers the executable's path here";
    EXPECT_EQ(formats::splitWindowsCommandLine(line), splitCommandLine(line)) << visible(line);
}

INSTANTIATE_TEST_SUITE_P(Cases, DifferentialSplitTest, testing::ValuesIn(kSplitCases),
                         [](const testing::TestParamInfo<SplitCase> &instance) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs the names to be unique, so two table names must not differ in
                             // punctuation alone.
                             return cmdlinecases::caseName(instance.param.name);
                         });

TEST(DifferentialSplitTest, GeneratedLinesSplitAsTheRealSplitter)
{
    // A fixed seed repeats the same lines in every run, so a reported disagreement can be
    // reproduced.
    std::mt19937 random(4711);
    int disagreements = 0;
    // ADD_FAILURE() does not end the test, so the loop itself stops after ten disagreements to
    // keep the output readable.
    for (int round = 0; round < 5000 && disagreements < 10; ++round) {
        const std::u16string line = cmdlinecases::randomCommandLine(random);
        const std::vector<std::u16string> ours = formats::splitWindowsCommandLine(line);
        const std::vector<std::u16string> real = splitCommandLine(line);
        if (ours != real) {
            ++disagreements;
            ADD_FAILURE() << "line " << visible(line) << "\n  ours " << visible(ours) << "\n  real "
                          << visible(real);
        }
    }
}

TEST(DifferentialSplitTest, EmptyLineGivesTheExecutablePath)
{
    // This pins down the special answer for which the table test skips empty lines.
    EXPECT_EQ(splitCommandLine(u""),
              std::vector<std::u16string>{platform::native::executablePath(platform::kMaxPath)});
}

TEST(DifferentialQuoteTest, JoinedListsSplitBackUnchangedByTheRealSplitter)
{
    std::mt19937 random(1218);
    int disagreements = 0;
    for (int round = 0; round < 5000 && disagreements < 10; ++round) {
        const std::vector<std::u16string> arguments = cmdlinecases::randomArgumentList(random);
        const std::optional<std::u16string> line = formats::joinCommandLine(arguments);
        // The generator removes double quotes from the program name, the one thing that could make
        // joining impossible, so every list must yield a line. The assertion also guards the
        // dereference below.
        ASSERT_TRUE(line) << visible(arguments);
        const std::vector<std::u16string> real = splitCommandLine(*line);
        // The test compares the arguments and not the text of the line, so quoting may choose any
        // spelling that the real splitter reads back unchanged.
        if (real != arguments) {
            ++disagreements;
            ADD_FAILURE() << "arguments " << visible(arguments) << "\n  line " << visible(*line)
                          << "\n  real " << visible(real);
        }
    }
}

} // namespace
