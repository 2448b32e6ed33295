#include "entry/handoff.h"

#include "entry/suitepaths.h"
#include "entry/widetext.h"
#include "platform/cmdline.h"
#include "support/childprocess.h"
#include "support/launcherrecord.h"
#include "support/qtprinting.h"
#include "support/recordingcalls.h"
#include "support/temporaryhome.h"
#include "support/testname.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <vector>

using testsupport::RecordingCalls;
using testsupport::TemporaryHome;

namespace {

PHOTOPLUGIN_TEMPORARY_HOME();

const QString kTypicalFile = QStringLiteral(R"(C:\My Pictures\a.jpg)");
const QString kTypicalPayload = QStringLiteral("Ii9maWxlPUM6XE15IFBpY3R1cmVzXGEuanBnIg==");
const QStringList kFixedEntries = {"Run", "/InstanceId=JuxCloudSvr", "juxcloudsvrimp.dll",
                                   "/run_app"};

HandOffRequest typicalRequest()
{
    return {"photo2pdf", "menu", kTypicalFile, {}, {}};
}

QStringList split(const QString &commandLine)
{
    QStringList arguments;
    for (const std::u16string &argument :
         platform::splitWindowsCommandLine(toU16String(commandLine)))
        arguments.append(toQString(argument));
    return arguments;
}

// The result of a start, then the platform calls made, then the debug texts written.
QStringList outcome(bool started, const RecordingCalls &fake)
{
    QStringList answer{started ? "started" : "failed"};
    for (const std::string &event : fake.events)
        answer << QString::fromStdString(event);
    for (const std::u16string &text : fake.debugTexts)
        answer << toQString(text);
    return answer;
}

struct PayloadCase
{
    const char *name;
    HandOffRequest request;
    QString payload;
    QString encoded;
};

const PayloadCase kPayloadCases[] = {
    {"empty request", {}, R"("/file=")", "Ii9maWxlPSI="},
    {"one path", typicalRequest(), R"("/file=C:\My Pictures\a.jpg")", kTypicalPayload},
    {"several paths",
     {{}, {}, "a.jpg|b.png", {}, {}},
     R"("/file=a.jpg|b.png")",
     "Ii9maWxlPWEuanBnfGIucG5nIg=="},
    {"action",
     {{}, {}, "a", "edit", {}},
     R"("/file=a" /action=edit)",
     "Ii9maWxlPWEiIC9hY3Rpb249ZWRpdA=="},
    {"token without action",
     {{}, {}, "a", {}, "t1"},
     R"("/file=a" /photo_token=t1)",
     "Ii9maWxlPWEiIC9waG90b190b2tlbj10MQ=="},
    {"action and token",
     {{}, {}, "a", "edit", "t1"},
     R"("/file=a" /action=edit /photo_token=t1)",
     "Ii9maWxlPWEiIC9hY3Rpb249ZWRpdCAvcGhvdG9fdG9rZW49dDE="},
    {"quotes and spaces go in unchanged",
     {{}, {}, R"(a "b" c)", "x y", {}},
     R"("/file=a "b" c" /action=x y)",
     "Ii9maWxlPWEgImIiIGMiIC9hY3Rpb249eCB5"},
    {"non-ascii is utf-8",
     {{},
      {},
      QString::fromUtf16(u"C:\\Bilder\\\u00e9t\u00e9 \u65e5\u672c.jpg|\U0001F600.png"),
      {},
      {}},
     QString::fromUtf16(u"\"/file=C:\\Bilder\\\u00e9t\u00e9 \u65e5\u672c.jpg|\U0001F600.png\""),
     "Ii9maWxlPUM6XEJpbGRlclzDqXTDqSDml6XmnKwuanBnfPCfmIAucG5nIg=="},
};

class PayloadTest : public testing::TestWithParam<PayloadCase>
{
};

TEST_P(PayloadTest, IsBuiltAndEncoded)
{
    EXPECT_EQ(handOffPayload(GetParam().request), GetParam().payload);
    EXPECT_EQ(encodedHandOffPayload(GetParam().request), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(Payloads, PayloadTest, testing::ValuesIn(kPayloadCases),
                         testsupport::CaseName());

TEST(HandOff, SourceTagDependsOnThePhotoHost)
{
    EXPECT_EQ(handOffSourceTag("menu", false), "photo_menu");
    EXPECT_EQ(handOffSourceTag("menu", true), "D_photo_menu");
    EXPECT_EQ(handOffSourceTag("", false), "photo_");
    EXPECT_EQ(handOffSourceTag("", true), "D_photo_");
}

TEST(HandOff, LauncherArgumentsAreTheSevenEntries)
{
    EXPECT_EQ(launcherArguments(typicalRequest(), false),
              (kFixedEntries + QStringList{"/app_id=photo2pdf", "/src=photo_menu",
                                           "/app_params=" + kTypicalPayload}));
    EXPECT_EQ(
        launcherArguments({}, true),
        (kFixedEntries + QStringList{"/app_id=", "/src=D_photo_", "/app_params=Ii9maWxlPSI="}));
    // Inserted values are not scanned for format markers.
    EXPECT_EQ(launcherArguments({"%1 %2", "%1", {}, {}, {}}, false).mid(4, 2),
              (QStringList{"/app_id=%1 %2", "/src=photo_%1"}));
}

struct CommandLineCase
{
    const char *name;
    QString program;
    QStringList arguments;
    QString commandLine;
};

const CommandLineCase kCommandLineCases[] = {
    {"program without a space", "/opt/suite/vrnlaunch.exe",
     launcherArguments(typicalRequest(), false),
     "/opt/suite/vrnlaunch.exe Run /InstanceId=JuxCloudSvr juxcloudsvrimp.dll /run_app "
     "/app_id=photo2pdf /src=photo_menu /app_params=" +
         kTypicalPayload},
    {"program with a space", "C:/Program Files/Suite/vrnlaunch.exe",
     launcherArguments(typicalRequest(), false),
     "\"C:/Program Files/Suite/vrnlaunch.exe\" Run /InstanceId=JuxCloudSvr juxcloudsvrimp.dll "
     "/run_app /app_id=photo2pdf /src=photo_menu /app_params=" +
         kTypicalPayload},
    {"program with a tab", "a\tb/vrnlaunch.exe", {"Run"}, "\"a\tb/vrnlaunch.exe\" Run"},
    {"entry with a space", "p", {"Run", "/app_id=a b"}, R"(p Run "/app_id=a b")"},
    {"entry with a tab", "p", {"/src=photo_a\tb"}, "p \"/src=photo_a\tb\""},
    {"entry with a quote", "p", {R"(/src=photo_a"b)"}, R"(p "/src=photo_a\"b")"},
    {"backslashes before a quote", "p", {R"(/app_id=a\"b)"}, R"(p "/app_id=a\\\"b")"},
    {"trailing backslash in quotes", "p", {R"(/app_id=a b\)"}, R"(p "/app_id=a b\\")"},
    {"other backslashes unchanged", "p", {R"(/app_id=C:\a\b\)"}, R"(p /app_id=C:\a\b\)"},
    {"empty entry", "p", {"Run", ""}, R"(p Run "")"},
};

class CommandLineTest : public testing::TestWithParam<CommandLineCase>
{
};

TEST_P(CommandLineTest, QuotesOnlyWhatNeedsIt)
{
    const std::optional<QString> commandLine =
        launcherCommandLine(GetParam().program, GetParam().arguments);
    ASSERT_TRUE(commandLine);
    EXPECT_EQ(*commandLine, GetParam().commandLine);
    EXPECT_EQ(split(*commandLine), QStringList{GetParam().program} + GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineTest, testing::ValuesIn(kCommandLineCases),
                         testsupport::CaseName());

TEST(HandOff, ProgramThatCannotBeWrittenGivesNoCommandLine)
{
    EXPECT_FALSE(launcherCommandLine(R"(/a "b/vrnlaunch.exe)", {"Run"}));
    EXPECT_FALSE(launcherCommandLine(R"("a/vrnlaunch.exe)", {"Run"}));
}

TEST(HandOff, HostileValuesStayTheirOwnArguments)
{
    const std::vector<HandOffRequest> requests = {
        {"pdf view", "a b", "x", {}, {}},
        {R"(a" /app_params="evil)", R"(x" "/app_id=evil)", R"(" /x=")", R"(\")", R"(\\")"},
        {"a\tb", R"(\\server\share\)", R"(C:\dir\)", "/action=x", " "},
        {QString::fromUtf16(u"\u65e5\u672c \u00e9"), "\"", "|", "\\", "\"\""},
    };
    for (const QString program : {"/opt/suite/vrnlaunch.exe", "/opt/my suite/vrnlaunch.exe"}) {
        for (const HandOffRequest &request : requests) {
            const QStringList arguments = launcherArguments(request, false);
            const std::optional<QString> commandLine = launcherCommandLine(program, arguments);
            ASSERT_TRUE(commandLine);
            const QStringList received = split(*commandLine);
            EXPECT_EQ(received, QStringList{program} + arguments);
            EXPECT_EQ(received.filter(QRegularExpression("^/app_params=")).size(), 1);
        }
    }
}

const QString kRoot = QStringLiteral("C:/Suite/office6");
const QString kNul(QChar(u'\0'));

struct RefusalCase
{
    const char *name;
    HandOffRequest request;
    QString installRoot;
    QString refusal; // empty: handed over
};

const RefusalCase kRefusalCases[] = {
    {"typical request", typicalRequest(), kRoot, {}},
    {"empty request", {}, kRoot, {}},
    {"quotes outside the file text", {R"(a"b)", R"(c"d)", "f", R"(e"f)", R"(g"h)"}, kRoot, {}},
    {"no installation root", typicalRequest(), {}, "hand-off refused: no installation root"},
    {"NUL in the application id",
     {"photo" + kNul + "2pdf", "menu", "a.jpg", {}, {}},
     kRoot,
     "hand-off refused: a text holds a NUL character"},
    {"NUL in the source",
     {"photo2pdf", "me" + kNul + "nu", "a.jpg", {}, {}},
     kRoot,
     "hand-off refused: a text holds a NUL character"},
    {"NUL in the file text",
     {"photo2pdf", "menu", "a" + kNul + ".jpg", {}, {}},
     kRoot,
     "hand-off refused: a text holds a NUL character"},
    {"NUL in the action",
     {"photo2pdf", "menu", "a.jpg", kNul, {}},
     kRoot,
     "hand-off refused: a text holds a NUL character"},
    {"NUL in the token",
     {"photo2pdf", "menu", "a.jpg", {}, "t" + kNul},
     kRoot,
     "hand-off refused: a text holds a NUL character"},
    {"NUL in the installation root", typicalRequest(), kRoot + kNul + "x",
     "hand-off refused: a text holds a NUL character"},
    {"quote in the file text",
     {"photo2pdf", "menu", R"(C:\a" /action=del "b)", {}, {}},
     kRoot,
     "hand-off refused: the file text holds a double quote"},
};

class RefusalTest : public testing::TestWithParam<RefusalCase>
{
};

TEST_P(RefusalTest, RefusesOnlyWhatWouldNotArriveAsGiven)
{
    EXPECT_EQ(handOffRefusal(GetParam().request, GetParam().installRoot), GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(Requests, RefusalTest, testing::ValuesIn(kRefusalCases),
                         testsupport::CaseName());

// Starting the launcher, each case in a child process so the install-root cache starts empty.
class StartTest : public testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        const QString root = testsupport::makeStandInInstallation(
            TemporaryHome::current().path("installations"), GetParam());
        TemporaryHome::setInstallRoot(QSettings::UserScope, root);
        m_launcher = QDir(root + "/..").absoluteFilePath("vrnlaunch.exe");
        m_launcher = QDir::cleanPath(m_launcher);
        m_record = TemporaryHome::current().path("record.json");
        testsupport::recordLauncherIn(m_record);
    }

    QString m_launcher;
    QString m_record;
};

TEST_P(StartTest, ThroughTheSeamStartsTheCommandLineInTheSystemDirectory)
{
    const QStringList result = testsupport::runInChild([] {
        RecordingCalls fake;
        fake.systemDirectoryAnswer = u"/system dir";
        platform::ScopedCalls scoped(fake);
        const bool started = startHandOff(typicalRequest());
        QStringList answer{started ? "started" : "failed"};
        for (const RecordingCalls::Start &start : fake.starts)
            answer << toQString(start.commandLine) << toQString(start.workingDirectory);
        answer << QString::number(fake.debugTexts.size());
        return answer;
    });
    const QString program = m_launcher.contains(' ') ? '"' + m_launcher + '"' : m_launcher;
    EXPECT_EQ(result, (QStringList{"started",
                                   program +
                                       " Run /InstanceId=JuxCloudSvr juxcloudsvrimp.dll /run_app "
                                       "/app_id=photo2pdf /src=photo_menu /app_params=" +
                                       kTypicalPayload,
                                   "/system dir", "0"}));
}

TEST_P(StartTest, ThroughTheRealStartDeliversEachValueAsOneArgument)
{
    const HandOffRequest request{
        R"(pdf "view")", "a b",
        QString::fromUtf16(u"C:\\My Pictures\\\u00e9t\u00e9.jpg|\u65e5.png"), "edit", "t 1"};
    const QStringList result = testsupport::runInChild([&] {
        return QStringList{startHandOff(request) ? "started" : "failed", systemDirectory()};
    });
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result[0], "started");
    const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(m_record);
    ASSERT_TRUE(record.found);
    EXPECT_EQ(record.program, m_launcher);
    ASSERT_EQ(record.arguments.size(), 7);
    EXPECT_EQ(record.arguments.mid(0, 4), kFixedEntries);
    EXPECT_EQ(record.arguments[4], R"(/app_id=pdf "view")");
    EXPECT_EQ(record.arguments[5], "/src=photo_a b");
    ASSERT_TRUE(record.arguments[6].startsWith("/app_params="));
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(record.arguments[6].mid(12).toLatin1())),
              QString::fromUtf16(u"\"/file=C:\\My Pictures\\\u00e9t\u00e9.jpg|\u65e5.png\" "
                                 u"/action=edit /photo_token=t 1"));
    EXPECT_FALSE(result[1].isEmpty());
    EXPECT_EQ(record.workingDirectory, result[1]);
}

TEST_P(StartTest, RefusedRequestStartsNothingOnEitherWay)
{
    const HandOffRequest requests[] = {
        {"photo" + kNul + "2pdf", "menu", kTypicalFile, {}, {}},
        {"photo2pdf", "menu" + kNul, kTypicalFile, {}, {}},
        {"photo2pdf", "menu", R"(C:\a" /action=del "b)", {}, {}},
    };
    for (const HandOffRequest &request : requests) {
        const QStringList result = testsupport::runInChild([&] {
            RecordingCalls fake;
            fake.startResult = false; // a fallback would follow a first way
            platform::ScopedCalls scoped(fake);
            return outcome(startHandOff(request), fake);
        });
        EXPECT_EQ(result, (QStringList{"failed", "debug",
                                       handOffRefusal(request, QStringLiteral("root"))}));
    }
}

TEST_P(StartTest, FallbackRunsOnceTheFirstWayFails)
{
    const HandOffRequest request{"pdf view", R"(a "b)", "x", {}, {}};
    const QStringList result = testsupport::runInChild([&] {
        // The host holds a file and a pipe open, neither closed on exec.
        const QByteArray held = QFile::encodeName(TemporaryHome::current().path("held"));
        const int file = open(held.constData(), O_CREAT | O_RDWR, 0600);
        int pipeEnds[2] = {-1, -1};
        if (file < 0 || pipe(pipeEnds) != 0)
            return QStringList{"cannot open"};
        RecordingCalls fake;
        fake.startResult = false;
        platform::ScopedCalls scoped(fake);
        const bool started = startHandOff(request);
        QStringList answer{started ? "started" : "failed", QDir::currentPath()};
        std::string events;
        for (const std::string &event : fake.events)
            events += event + ";";
        answer << QString::fromStdString(events);
        for (const std::u16string &text : fake.debugTexts)
            answer << toQString(text);
        return answer;
    });
    ASSERT_EQ(result.size(), 4);
    EXPECT_EQ(result[0], "started");
    EXPECT_EQ(result[2], "start;debug;");
    EXPECT_EQ(result[3], "create process failed");

    const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(m_record);
    ASSERT_TRUE(record.found);
    EXPECT_EQ(record.arguments, launcherArguments(request, false));
    EXPECT_EQ(record.arguments[4], "/app_id=pdf view");
    EXPECT_EQ(record.workingDirectory, result[1]);
    EXPECT_EQ(record.descriptors, QList<int>{});
}

// A launcher line over the limit of a process's command line is refused by the first way, and
// the detached start is not tried with the same arguments: nothing starts, nothing is cut.
TEST_P(StartTest, LauncherLineOverTheLimitStartsNothing)
{
    HandOffRequest request = typicalRequest();
    request.file = QString(24600, 'f'); // its Base64 form alone is 32 816 characters
    const QStringList result = testsupport::runInChild(
        [&] { return QStringList{startHandOff(request) ? "started" : "failed"}; });
    EXPECT_EQ(result, QStringList{"failed"});
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(m_record));
}

INSTANTIATE_TEST_SUITE_P(Installations, StartTest, testing::Values("Suite", "Demo Suite"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return QString(info.param).remove(' ').toStdString();
                         });

TEST(HandOff, InsideThePhotoApplicationTheSourceTagIsMarked)
{
    TemporaryHome::setInstallRoot(QSettings::UserScope, kRoot);
    const QStringList result = testsupport::runInChild([] {
        RecordingCalls fake;
        fake.executable = u"/opt/suite/juxphoto+.exe";
        platform::ScopedCalls scoped(fake);
        startHandOff(typicalRequest());
        return fake.starts.empty() ? QStringList{} : split(toQString(fake.starts[0].commandLine));
    });
    ASSERT_EQ(result.size(), 8);
    EXPECT_EQ(result[6], "/src=D_photo_menu");
}

TEST(HandOff, WithoutAnInstallRootNothingStarts)
{
    TemporaryHome::setInstallRoot(QSettings::UserScope, QVariant());
    TemporaryHome::setInstallRoot(QSettings::SystemScope, QVariant());
    const QStringList result = testsupport::runInChild([] {
        RecordingCalls fake;
        fake.startResult = false;
        platform::ScopedCalls scoped(fake);
        return outcome(startHandOff(typicalRequest()), fake);
    });
    EXPECT_EQ(result, (QStringList{"failed", "debug", "hand-off refused: no installation root"}));
}

TEST(HandOff, FailsWhenNeitherWayStartsTheLauncher)
{
    const QString root = TemporaryHome::current().path("empty suite/office6");
    QDir().mkpath(root);
    TemporaryHome::setInstallRoot(QSettings::UserScope, root);
    const QStringList result = testsupport::runInChild([] {
        RecordingCalls fake;
        platform::ScopedCalls scoped(fake);
        fake.startResult = false;
        const bool started = startHandOff({});
        QStringList answer{started ? "started" : "failed"};
        for (const std::u16string &text : fake.debugTexts)
            answer << toQString(text);
        return answer;
    });
    EXPECT_EQ(result, (QStringList{"failed", "create process failed"}));
}

} // namespace
