// The Windows backend's own promises: the program receives the command line exactly as given,
// and runs without a window (CREATE_NO_WINDOW: a console of its own that has no window, instead
// of the caller's standard handles).
#include "process_support.h"

#include "formats/utf.h"
#include "platform/process.h"

#include <windows.h>

namespace {

class ProcessWinTest : public processtest::ProbeTest
{
};

TEST_F(ProcessWinTest, ReceivesTheCommandLineUnchanged)
{
    // Spacing and quoting that splitting would normalise.
    const std::u16string line =
        u"\"" + processtest::probePath() + u"\"   Run\t\"a\"\"b\" \\\\\"c d\" \u00e9\u65e5 \"\"";
    ASSERT_TRUE(startLine(line, u""));
    EXPECT_EQ(processtest::valuesOf(waitForRecord(), "line"),
              std::vector<std::string>{formats::utf16ToUtf8(line)});
}

TEST_F(ProcessWinTest, RunsWithoutAWindowInAConsoleOfItsOwn)
{
    DWORD mode = 0;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode))
        GTEST_SKIP() << "this test's own output is a console, which a child could share";
    ASSERT_TRUE(startLine(probeLine({}), u""));
    const std::vector<std::string> record = waitForRecord();
    EXPECT_EQ(processtest::valuesOf(record, "console"), std::vector<std::string>{"1"});
    EXPECT_EQ(processtest::valuesOf(record, "window"), std::vector<std::string>{"0"});
}

} // namespace
