// Starting the launcher through the seam and for real; each case runs in a forked child, so the
// module-wide caches start empty.
#include "handoffcases.h"

#include "entry/handoffplan.h"
#include "entry/suitepaths.h"
#include "platform/process.h"
#include "support/childprocess.h"
#include "support/launcherrecord.h"
#include "support/processcensus.h"
#include "support/qtprinting.h"
#include "support/recordingcalls.h"
#include "support/temporaryhome.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

using testsupport::RecordingCalls;
using testsupport::TemporaryHome;

namespace {

PHOTOPLUGIN_TEMPORARY_HOME();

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
        EXPECT_EQ(result, (QStringList{"failed", "debug", "debug", handOffRefusal(request, kRoot),
                                       "create process failed"}));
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

// A launcher line up to the limit of a process's command line (kMaxCommandLine units with the
// terminating zero) starts whole; a longer one is refused by the first way, and the detached
// start is not tried with the same arguments: nothing starts, nothing is cut. The request runs
// in a child that adopts every process started below it, so a launcher started by either way
// would be its child, alive or not, when the call returns.
TEST_P(StartTest, LauncherLineStartsUpToTheLimitAndNothingOverIt)
{
    struct Row
    {
        int fileLength;
        std::size_t lineLength; // the source tag fills the line to it; 0: as the file makes it
        bool starts;
    };
    const Row rows[] = {
        {23900, platform::kMaxCommandLine - 1, true},
        {23900, platform::kMaxCommandLine, false},
        {24600, 0, false}, // the payload's Base64 form alone is 32 816 characters
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.lineLength);
        const QStringList result = testsupport::runInChild([&] {
            if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
                return QStringList{"no subreaper"};
            HandOffRequest request{"photo2pdf", {}, QString(row.fileLength, 'f'), {}, {}};
            if (row.lineLength)
                request.src = QString(
                    int(row.lineLength) - int(planHandOff(request).commandLine->size()), 's');
            const HandOffPlan plan = planHandOff(request);
            const bool started = startHandOff(request);
            return QStringList{QString::number(plan.commandLine->size()), request.src,
                               started ? "started" : "failed",
                               QString::number(testsupport::childProcesses()),
                               handOffFailureReason(plan)};
        });
        ASSERT_EQ(result.size(), 5) << result.join(' ').toStdString();
        if (row.lineLength) {
            EXPECT_EQ(result[0], QString::number(row.lineLength));
        }
        if (row.starts) {
            EXPECT_EQ(result.mid(2), (QStringList{"started", "1", ""}));
            const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(m_record);
            ASSERT_TRUE(record.found);
            ASSERT_EQ(record.arguments.size(), 7);
            EXPECT_EQ(record.arguments[5], "/src=photo_" + result[1]);
        } else {
            EXPECT_EQ(result.mid(2),
                      (QStringList{"failed", "0",
                                   "launcher " + m_launcher +
                                       ": the command line is longer than 32766 characters"}));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Installations, StartTest, testing::Values("Suite", "Demo Suite"),
                         [](const testing::TestParamInfo<const char *> &instance) {
                             return QString(instance.param).remove(' ').toStdString();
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
    EXPECT_EQ(result,
              (QStringList{"failed", "debug", "debug", "hand-off refused: no installation root",
                           "create process failed"}));
}

// A relative root would let the caller's working directory choose the program.
TEST(HandOff, WithARelativeInstallRootNothingStarts)
{
    for (const QString root : {"sub", "../x", R"(..\x)"}) {
        TemporaryHome::setInstallRoot(QSettings::UserScope, root);
        const QStringList result = testsupport::runInChild([] {
            RecordingCalls fake;
            fake.startResult = true;
            platform::ScopedCalls scoped(fake);
            return outcome(startHandOff(typicalRequest()), fake);
        });
        EXPECT_EQ(result, (QStringList{"failed", "debug", "debug",
                                       "hand-off refused: the installation root \"" + root +
                                           "\" is not an absolute path",
                                       "create process failed"}));
    }
    TemporaryHome::setInstallRoot(QSettings::UserScope, QVariant());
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
