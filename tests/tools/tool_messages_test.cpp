// What photoplugin-tool says about arguments that hold control characters: every message shows
// them escaped as the loader shows them ("\xHH", DEL included), so that an argument cannot send
// the terminal commands (ESC ] 52 ... BEL writes its clipboard). Natively and under wine.
#include "platform/moduleinfo.h"
#include "support/testname.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The tool of the build, beside this test program.
QString toolPath()
{
    const QString self = QDir::fromNativeSeparators(
        QString::fromStdU16String(platform::native::executablePath(32768)));
    return QFileInfo(self).dir().filePath(QStringLiteral(TOOL_FILE_NAME));
}

const QString kClipboard = QStringLiteral("\x1b]52;c;aGk=\x07");
const QString kClipboardShown = QStringLiteral(R"(\x1b]52;c;aGk=\x07)");

struct MessageCase
{
    const char *name;
    QStringList arguments;
    int status;
    QString message; // the first line of the error output
};

const MessageCase kMessageCases[] = {
    {"unknown command",
     {kClipboard + "\x7f"},
     2,
     "photoplugin-tool: unknown command '" + kClipboardShown + R"(\x7f')"},
    {"host that does not resolve",
     {"ntp", "bad" + kClipboard + "host\x7f", "--retries", "0", "--interval", "1"},
     1,
     "photoplugin-tool: ntp: bad" + kClipboardShown + R"(host\x7f:123: )"},
    {"invalid port",
     {"ntp", "localhost", "1" + kClipboard},
     2,
     "photoplugin-tool: invalid port '1" + kClipboardShown + "'"},
    {"unknown option",
     {"ntp", "-" + kClipboard},
     2,
     "photoplugin-tool: unknown option '-" + kClipboardShown + "'"},
    {"missing file",
     {"version", "missing" + kClipboard, "FileVersion"},
     1,
     "photoplugin-tool: version: missing" + kClipboardShown + ": no such file"},
};

void PrintTo(const MessageCase &c, std::ostream *out)
{
    *out << c.name;
}

class ToolMessageTest : public testing::TestWithParam<MessageCase>
{
};

TEST_P(ToolMessageTest, ShowsControlCharactersEscaped)
{
    const MessageCase &c = GetParam();
    QProcess tool;
    tool.start(toolPath(), c.arguments);
    ASSERT_TRUE(tool.waitForFinished(30000));
    EXPECT_EQ(tool.exitCode(), c.status);
    const QString errors = QString::fromUtf8(tool.readAllStandardError()).remove('\r');
    EXPECT_TRUE(errors.startsWith(c.message)) << errors.toStdString();
    // Nothing of the control characters reaches the terminal but the line ends.
    for (const QChar character : errors)
        EXPECT_TRUE(character == '\n' || (character >= ' ' && character != QChar(0x7f)))
            << "U+" << std::hex << character.unicode() << " in " << errors.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Messages, ToolMessageTest, testing::ValuesIn(kMessageCases),
                         testsupport::CaseName());

} // namespace
