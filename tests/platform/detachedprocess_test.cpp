// The detached start from an argument list, a contract both backends keep: the probe receives
// each argument exactly as given, runs in the caller's working directory and holds no handle of
// the caller; starts that cannot succeed fail at once.
#include "process_support.h"

#include "formats/utf.h"
#include "platform/detachedprocess.h"

#include <QString>
#include <QStringList>

#include <fstream>

using formats::utf16ToUtf8;
using platform::native::startDetachedProcess;
using processtest::valuesOf;

namespace {

class DetachedProcessTest : public processtest::ProbeTest
{
};

const QString kProbe = QString::fromStdU16String(processtest::probePath());

TEST_F(DetachedProcessTest, PassesEachArgumentAsGivenAndNoHandle)
{
    const QStringList arguments = {
        "Run",       "a b",           "q\"uote", "", QString::fromUtf16(u"\u00e9t\u00e9\\"),
        "tab\there", R"(C:\My Dir\)", R"(\\"x\)"};
    const processtest::InheritableFile file(m_directory / "held");
    ASSERT_TRUE(file.isOpen());
    file.announce();
    ASSERT_TRUE(startDetachedProcess(kProbe, arguments));
    const std::vector<std::string> record = waitForRecord();

    std::vector<std::string> expected{kProbe.toStdString()};
    for (const QString &argument : arguments)
        expected.push_back(argument.toStdString());
    EXPECT_EQ(valuesOf(record, "arg"), expected);
    EXPECT_EQ(valuesOf(record, "cwd"), std::vector<std::string>{formats::utf16ToUtf8(
                                           std::filesystem::current_path().u16string())});
    EXPECT_EQ(valuesOf(record, "inherited"), std::vector<std::string>{"0"});
}

TEST_F(DetachedProcessTest, FailsWhenTheProgramCannotStart)
{
    const std::filesystem::path plainFile = m_directory / "not-executable.exe";
    std::ofstream(plainFile) << "data";
    const QString nul(QChar(u'\0'));

    EXPECT_FALSE(startDetachedProcess(
        QString::fromStdU16String((m_directory / "missing.exe").u16string()), {"Run"}));
    EXPECT_FALSE(startDetachedProcess(QString::fromStdU16String(plainFile.u16string()), {}));
    EXPECT_FALSE(startDetachedProcess({}, {"Run"}));
    // A NUL would end the text early, so what follows it would be lost.
    EXPECT_FALSE(startDetachedProcess(kProbe, {"Run", "a" + nul + "b"}));
    EXPECT_FALSE(startDetachedProcess(kProbe + nul + "x", {"Run"}));
    EXPECT_FALSE(std::filesystem::exists(m_record));
}

} // namespace
