/*
 * Follows a command line from its parsed values to the hand-off request, then through the exported
 * EntryPoint to its return value. RecordingCalls replaces the platform calls and keeps the process
 * starts, debug texts, clock events and process ends, so the tests can check them afterwards. The
 * launcher path comes from an installation root set once in a temporary home, which the hand-off
 * tests share.
 */
#include "entry/entrypoint.h"

#include "entry/widetext.h"
#include "formats/cmdline.h"
#include "support/launcherrecord.h"
#include "support/noclockcapability.h"
#include "support/qtprinting.h"
#include "support/recordingcalls.h"
#include "support/temporaryhome.h"
#include "support/testname.h"

#include <QDir>

#include <string>
#include <vector>

#include <gtest/gtest.h>

using testsupport::RecordingCalls;
using testsupport::TemporaryHome;

namespace {

PHOTOPLUGIN_NO_CLOCK_CAPABILITY();
PHOTOPLUGIN_TEMPORARY_HOME();

struct RequestCase
{
    const char *name;
    EntryMode mode;
    OptionMap options;
    QStringList files;
    HandOffRequest request;
};

// DefaultApp gives photo2pdf whatever appId says, while NamedApp takes appId even when it is
// empty. The files are joined with a vertical bar and empty ones keep their place, so an empty
// text, b and an empty text become |b|. An option named file has no influence.
const RequestCase kRequestCases[] = {
    {"empty default", DefaultApp, {}, {}, {"photo2pdf", {}, {}, {}, {}}},
    {"default ignores appId",
     DefaultApp,
     {{"appId", "other"}, {"src", "menu"}},
     {"a", "b"},
     {"photo2pdf", "menu", "a|b", {}, {}}},
    {"named takes appId",
     NamedApp,
     {{"appId", "pdfview"}, {"action", "edit"}, {"photo_token", "t"}},
     {"a"},
     {"pdfview", {}, "a", "edit", "t"}},
    {"named with empty appId", NamedApp, {{"appId", ""}}, {}, {"", {}, {}, {}, {}}},
    {"files come only from the file list",
     DefaultApp,
     {{"file", "x"}},
     {"", "b", ""},
     {"photo2pdf", {}, "|b|", {}, {}}},
};

class RequestTest : public testing::TestWithParam<RequestCase>
{
};

TEST_P(RequestTest, IsFilledFromTheParsedCommandLine)
{
    const HandOffRequest request =
        handOffRequestFor(GetParam().mode, GetParam().options, GetParam().files);
    const HandOffRequest &expected = GetParam().request;
    EXPECT_EQ(request.appId, expected.appId);
    EXPECT_EQ(request.src, expected.src);
    EXPECT_EQ(request.file, expected.file);
    EXPECT_EQ(request.action, expected.action);
    EXPECT_EQ(request.photoToken, expected.photoToken);
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestTest, testing::ValuesIn(kRequestCases),
                         testsupport::CaseName());

// The exported EntryPoint with a command line; its text is wide text on Windows.
int callEntryPoint(const char16_t *commandLine)
{
#ifdef _WIN32
    // char16_t and wchar_t are distinct types, but both are 16 bits wide on Windows, so the text
    // can be passed on through a cast.
    return EntryPoint(nullptr, nullptr, reinterpret_cast<const wchar_t *>(commandLine), 1);
#else
    return EntryPoint(nullptr, nullptr, commandLine, 1);
#endif
}

// EntryPoint against the platform seam, with an installation whose launcher does not exist
// unless a test puts it there.
class EntryPointTest : public testing::Test
{
protected:
    // Runs once for the whole suite. The blank in the folder name makes the launcher path need
    // quotes, and the launcher belongs one level above office6.
    static void SetUpTestSuite()
    {
        const QString root = TemporaryHome::current().path("Suite Folder/office6");
        QDir().mkpath(root);
        TemporaryHome::setInstallRoot(QSettings::UserScope, root);
    }

    static QString launcher()
    {
        return TemporaryHome::current().path("Suite Folder/vrnlaunch.exe");
    }

    static QStringList split(const std::u16string &commandLine)
    {
        QStringList arguments;
        for (const std::u16string &argument : formats::splitWindowsCommandLine(commandLine))
            arguments.append(toQString(argument));
        return arguments;
    }

    // Declared before m_scoped, which refers to it: members are destroyed in reverse order, so the
    // fake outlives its use as the active platform.
    RecordingCalls m_fake;
    platform::ScopedCalls m_scoped{m_fake};
};

TEST_F(EntryPointTest, HandsOffTheTypicalRequest)
{
    EXPECT_EQ(callEntryPoint(uR"(/photo2pdf "C:\My Pictures\a.jpg" -src=menu)"), 1);
    ASSERT_EQ(m_fake.starts.size(), 1u);
    EXPECT_EQ(split(m_fake.starts[0].commandLine),
              (QStringList{launcher(), "Run", "/InstanceId=JuxCloudSvr", "juxcloudsvrimp.dll",
                           "/run_app", "/app_id=photo2pdf", "/src=photo_menu",
                           "/app_params=Ii9maWxlPUM6XE15IFBpY3R1cmVzXGEuanBnIg=="}));
    EXPECT_EQ(m_fake.starts[0].arguments,
              formats::splitWindowsCommandLine(m_fake.starts[0].commandLine));
    EXPECT_TRUE(m_fake.debugTexts.empty());
}

TEST_F(EntryPointTest, EmptyCommandLineHandsOffToTheDefaultApplication)
{
    EXPECT_EQ(callEntryPoint(u""), 1);
    ASSERT_EQ(m_fake.starts.size(), 1u);
    // The first five entries are the launcher and the four fixed arguments, so the three that
    // depend on the request remain.
    EXPECT_EQ(split(m_fake.starts[0].commandLine).mid(5),
              (QStringList{"/app_id=photo2pdf", "/src=photo_", "/app_params=Ii9maWxlPSI="}));
}

TEST_F(EntryPointTest, ReturnsZeroWhenNeitherWayStarts)
{
    m_fake.startResult = false;
    EXPECT_EQ(callEntryPoint(u"/pdfview"), 0);
    EXPECT_EQ(m_fake.debugTexts, std::vector<std::u16string>{u"create process failed"});
}

TEST_F(EntryPointTest, ReturnsOneWhenTheFallbackStarts)
{
    // The suite shares one launcher path, so the copy has to be removed again or
    // ReturnsZeroWhenNeitherWayStarts could find a working fallback. QFile::copy does not
    // overwrite an existing file.
    ASSERT_TRUE(QFile::copy(testsupport::builtStandIn(), launcher()));
    const QString record = TemporaryHome::current().path("record.json");
    testsupport::recordLauncherIn(record);
    m_fake.startResult = false;
    EXPECT_EQ(callEntryPoint(u"/pdfview -appId=other a.jpg"), 1);
    EXPECT_EQ(m_fake.debugTexts.size(), 1u);
    const testsupport::LauncherRecord received = testsupport::waitForLauncherRecord(record);
    // Done before the assertion below, which would leave the test early on failure.
    QFile::remove(launcher());
    // This list lacks the program itself, so the application id is at index 4 and not 5.
    ASSERT_EQ(received.arguments.size(), 7);
    EXPECT_EQ(received.arguments[4], "/app_id=other");
}

// The clock mode ends the process with the clock status; the seam records the end instead, so
// EntryPoint returns that status.
struct ClockCase
{
    const char *name;
    const char16_t *commandLine;
    bool clockSet;
    int status;
    std::vector<std::string> events;
};

// The privilege is held just around the clock call and is given up even when the system refuses
// the change.
const std::vector<std::string> kClockChanged = {"privilege on", "clock", "privilege off", "end"};

// Both times are required: with one missing the status is -1 and the single event is the end, so
// the privilege is not requested. A refused change gives 1, a successful one 0.
const ClockCase kClockCases[] = {
    {"set", u"/syncsystemtime -internettime=5 -localtime=5", true, 0, kClockChanged},
    {"refused by the system", u"/SYNCSYSTEMTIME /internettime=5 /localtime=5", false, 1,
     kClockChanged},
    {"a value missing", u"/syncsystemtime -internettime=5", true, -1, {"end"}},
    {"files instead of values", u"/syncsystemtime a.jpg", true, -1, {"end"}},
};

class EntryPointClockMode : public testing::TestWithParam<ClockCase>
{
};

TEST_P(EntryPointClockMode, EndsTheProcessWithTheClockStatus)
{
    RecordingCalls fake;
    fake.clockResult = GetParam().clockSet;
    platform::ScopedCalls scoped(fake);
    EXPECT_EQ(callEntryPoint(GetParam().commandLine), GetParam().status);
    EXPECT_EQ(fake.endStatuses, std::vector<int>{GetParam().status});
    EXPECT_EQ(fake.events, GetParam().events);
    EXPECT_TRUE(fake.starts.empty());
}

INSTANTIATE_TEST_SUITE_P(Requests, EntryPointClockMode, testing::ValuesIn(kClockCases),
                         testsupport::CaseName());

} // namespace
