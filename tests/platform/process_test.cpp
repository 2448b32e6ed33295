// Starting a process, a contract both backends keep: the probe receives exactly the arguments of
// the command line, runs in the given working directory (the caller's when none is given) and
// holds no handle of the caller; starts that cannot succeed fail at once.
#include "process_support.h"

#include "formats/utf.h"
#include "platform/process.h"
#include "support/runprogram.h"

#include <fstream>

using formats::utf16ToUtf8;
using platform::native::startProcess;
using processtest::valuesOf;

namespace {

class ProcessTest : public processtest::ProbeTest
{
};

const std::vector<std::u16string> kArguments = {
    u"Run", u"a b", u"q\"uote", u"", u"\u00e9t\u00e9\\", u"tab\there", uR"(C:\My Dir\)",
};

std::vector<std::string> utf8(const std::vector<std::u16string> &texts)
{
    std::vector<std::string> out;
    for (const std::u16string &text : texts)
        out.push_back(formats::utf16ToUtf8(text));
    return out;
}

TEST_F(ProcessTest, PassesArgumentsAndDirectoryAndNoHandle)
{
    const processtest::InheritableFile file(m_directory / "held");
    ASSERT_TRUE(file.isOpen());
    file.announce();
    ASSERT_TRUE(startLine(probeLine(kArguments), m_directory.u16string()));
    const std::vector<std::string> record = waitForRecord();

    std::vector<std::u16string> expected{processtest::probePath()};
    expected.insert(expected.end(), kArguments.begin(), kArguments.end());
    EXPECT_EQ(valuesOf(record, "arg"), utf8(expected));
    EXPECT_EQ(valuesOf(record, "cwd"),
              std::vector<std::string>{formats::utf16ToUtf8(m_directory.u16string())});
    EXPECT_EQ(valuesOf(record, "inherited"), std::vector<std::string>{"0"});
}

// The probe's check is real: a start that lets handles be inherited is noticed.
TEST_F(ProcessTest, ProbeNoticesAnInheritedHandle)
{
    const processtest::InheritableFile file(m_directory / "held");
    ASSERT_TRUE(file.isOpen());
    file.announce();
    // A careless start hands every inheritable handle on.
    ASSERT_EQ(testsupport::runProgram({processtest::probePath(), {}, {}, {}}).status, 0);
    EXPECT_EQ(valuesOf(waitForRecord(), "inherited"), std::vector<std::string>{"1"});
}

TEST_F(ProcessTest, EmptyWorkingDirectoryMeansTheCallers)
{
    const std::string own = formats::utf16ToUtf8(std::filesystem::current_path().u16string());
    ASSERT_TRUE(startLine(probeLine({}), u""));
    EXPECT_EQ(valuesOf(waitForRecord(), "cwd"), std::vector<std::string>{own});
}

TEST_F(ProcessTest, FailsWhenTheProgramCannotStart)
{
    const std::filesystem::path plainFile = m_directory / "not-executable.exe";
    std::ofstream(plainFile) << "data";
    const std::u16string probe = processtest::probePath();
    const std::u16string missing = (m_directory / "missing.exe").u16string();

    EXPECT_FALSE(startLine(u"\"" + missing + u"\" Run", u""));
    EXPECT_FALSE(startLine(u"\"" + plainFile.u16string() + u"\"", u""));
    EXPECT_FALSE(startLine(probeLine({}), (m_directory / "none").u16string()));
    EXPECT_FALSE(startLine(u"", u""));
    EXPECT_FALSE(startLine(u"\"\" Run", u""));
    // A NUL would end the line early, so the arguments after it would be lost.
    const std::vector<std::u16string> withNul = {u"Run", std::u16string(u"a\0b", 3), u"lost"};
    EXPECT_FALSE(startProcess(probeLine(withNul), probeArguments(withNul), u""));
    EXPECT_FALSE(std::filesystem::exists(m_record));
}

// The longest line starts whole; one unit more is refused, never cut.
TEST_F(ProcessTest, LineAtTheLimitStartsAndALongerOneFails)
{
    const std::u16string line = probeLine({u"x"});
    const std::size_t fill = platform::kMaxCommandLine - 1 - line.size();
    const std::u16string longest = probeLine({u"x" + std::u16string(fill, u'y')});
    ASSERT_EQ(longest.size(), platform::kMaxCommandLine - 1);
    EXPECT_FALSE(startLine(longest + u"y", u""));
    EXPECT_FALSE(std::filesystem::exists(m_record));
    ASSERT_TRUE(startLine(longest, u""));
    const std::vector<std::string> arguments = valuesOf(waitForRecord(), "arg");
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[1].size(), fill + 1);
}

} // namespace
