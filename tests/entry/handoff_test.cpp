// Starting the launcher through the seam and for real. Every case installs its own platform
// seam, so the module-wide caches start empty, as in a freshly loaded module.
#include "handoffcases.h"

#include "entry/handoffplan.h"
#include "entry/suitepaths.h"
#include "formats/cmdline.h"
#include "platform/process.h"
#include "support/launcherrecord.h"
#include "support/qtprinting.h"
#include "support/recordingqtcalls.h"
#include "support/temporaryhome.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

using testsupport::RecordingQtCalls;
using testsupport::TemporaryHome;

namespace {

// The home and the install root setting in it are shared by the cases below and outlast a single
// case. A case therefore sets the root it needs before its first hand-off, and must not rely on
// what an earlier one left behind.
PHOTOPLUGIN_TEMPORARY_HOME();

// The result of a start, then the platform calls made, then the debug texts written.
QStringList outcome(bool started, const RecordingQtCalls &fake)
{
    // The fake comes by reference and is read only in this body. In a call such as
    // outcome(startHandOff(request), fake) the start has therefore finished before the events are
    // read, whichever argument is evaluated first.
    QStringList answer{started ? "started" : "failed"};
    // A debug call shows up twice in the answer: as the event "debug" in its place among the
    // calls, and as its text at the end. Two texts and no start give "failed", "debug", "debug",
    // then the two texts.
    for (const std::string &event : fake.events)
        answer << QString::fromStdString(event);
    for (const std::u16string &text : fake.debugTexts)
        answer << toQString(text);
    return answer;
}

// The same directory, as the system writes it or as Qt does.
QString comparablePath(const QString &path)
{
    // Only the spelling is evened out: separators, doubled slashes and dot entries. Links are not
    // resolved, so two names for one directory still differ.
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(path));
#ifdef _WIN32
    // Windows file names ignore case, so a difference in case alone must not count.
    return clean.toLower();
#else
    return clean;
#endif
}

// Starting the launcher of a stand-in installation.
class StartTest : public testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // The parameter is the name of the installation's folder. The returned root becomes the
        // user's setting, which the code under test reads as it would a real one.
        const QString root = testsupport::makeStandInInstallation(
            TemporaryHome::current().path("installations"), GetParam());
        TemporaryHome::setInstallRoot(QSettings::UserScope, root);
        // The launcher lies one folder above the root. A root /i/Suite/r gives
        // /i/Suite/r/../vrnlaunch.exe here, and cleaning turns that into /i/Suite/vrnlaunch.exe,
        // the form the program path is compared with.
        m_launcher = QDir(root + "/..").absoluteFilePath("vrnlaunch.exe");
        m_launcher = QDir::cleanPath(m_launcher);
        m_record = TemporaryHome::current().path("record.json");
        // The record has the same path in each case, so one left by an earlier launcher would be
        // taken for this case's own.
        QFile::remove(m_record);
        testsupport::recordLauncherIn(m_record);
    }

    QString m_launcher;
    QString m_record;
};

TEST_P(StartTest, ThroughTheSeamStartsTheCommandLineInTheSystemDirectory)
{
    RecordingQtCalls fake;
    fake.systemDirectoryAnswer = u"/system dir";
    // Declared after the fake, the scope is destroyed first, so the seam never points to a dead
    // object.
    const platform::ScopedCalls scoped(fake, fake);
    EXPECT_TRUE(startHandOff(typicalRequest()));
    // The program is quoted only when its path holds a space, wherever in the path that is; the
    // folder "Demo Suite" makes sure of one run with quotes.
    const QString program = m_launcher.contains(' ') ? '"' + m_launcher + '"' : m_launcher;
    ASSERT_EQ(fake.starts.size(), 1u);
    EXPECT_EQ(toQString(fake.starts[0].commandLine),
              program +
                  " Run /InstanceId=JuxCloudSvr juxcloudsvrimp.dll /run_app "
                  "/app_id=photo2pdf /src=photo_menu /app_params=" +
                  kTypicalPayload);
    EXPECT_EQ(fake.starts[0].workingDirectory, u"/system dir");
    // The list handed over beside the line is the one the line splits into.
    EXPECT_EQ(fake.starts[0].arguments,
              formats::splitWindowsCommandLine(fake.starts[0].commandLine));
    EXPECT_TRUE(fake.detachedStarts.empty());
    EXPECT_TRUE(fake.debugTexts.empty());
}

TEST_P(StartTest, ThroughTheRealStartDeliversEachValueAsOneArgument)
{
    platform::Calls backend;
    const platform::ScopedCalls scoped(backend);
    // The values hold what splitting or encoding could damage: inner quotes, spaces, a backslash
    // path, a pipe sign and characters outside Latin-1.
    const HandOffRequest request{
        R"(pdf "view")", "a b",
        QString::fromUtf16(u"C:\\My Pictures\\\u00e9t\u00e9.jpg|\u65e5.png"), "edit", "t 1"};
    EXPECT_TRUE(startHandOff(request));
    const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(m_record);
    ASSERT_TRUE(record.found);
    EXPECT_EQ(record.program, m_launcher);
    // Four fixed entries, then the application, the source and the encoded parameters; the program
    // is recorded apart from them.
    ASSERT_EQ(record.arguments.size(), 7);
    EXPECT_EQ(record.arguments.mid(0, 4), kFixedEntries);
    EXPECT_EQ(record.arguments[4], R"(/app_id=pdf "view")");
    EXPECT_EQ(record.arguments[5], "/src=photo_a b");
    ASSERT_TRUE(record.arguments[6].startsWith("/app_params="));
    // The prefix "/app_params=" is 12 characters long and the rest is Base64. Base64 is plain
    // ASCII, so toLatin1 loses nothing, and the decoded bytes are UTF-8.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromBase64(record.arguments[6].mid(12).toLatin1())),
              QString::fromUtf16(u"\"/file=C:\\My Pictures\\\u00e9t\u00e9.jpg|\u65e5.png\" "
                                 u"/action=edit /photo_token=t 1"));
    // With an empty system directory the comparison below would prove nothing about where the
    // launcher ran.
    ASSERT_FALSE(systemDirectory().isEmpty());
    EXPECT_EQ(comparablePath(record.workingDirectory), comparablePath(systemDirectory()));
}

TEST_P(StartTest, RefusedRequestStartsNothingOnEitherWay)
{
    // A zero character would end the line early. The quote in the third file name would close the
    // quotes around the file entry, and /action=del would then stand as an entry of its own.
    const HandOffRequest requests[] = {
        {"photo" + kNul + "2pdf", "menu", kTypicalFile, {}, {}},
        {"photo2pdf", "menu" + kNul, kTypicalFile, {}, {}},
        {"photo2pdf", "menu", R"(C:\a" /action=del "b)", {}, {}},
    };
    for (const HandOffRequest &request : requests) {
        RecordingQtCalls fake;
        fake.startResult = false; // a fallback would follow a first way
        const platform::ScopedCalls scoped(fake, fake);
        EXPECT_EQ(outcome(startHandOff(request), fake),
                  (QStringList{"failed", "debug", "debug", handOffRefusal(request, kRoot),
                               "create process failed"}));
    }
}

TEST_P(StartTest, FallbackRunsOnceTheFirstWayFails)
{
    const HandOffRequest request{"pdf view", R"(a "b)", "x", {}, {}};
#ifndef _WIN32
    // The host holds a file and a pipe open, neither closed on exec.
    const QByteArray held = QFile::encodeName(TemporaryHome::current().path("held"));
    // Opened without O_CLOEXEC, as is the pipe, so a child would inherit these descriptors unless
    // the start itself closes them.
    const int file = open(held.constData(), O_CREAT | O_RDWR, 0600);
    int pipeEnds[2] = {-1, -1};
    ASSERT_GE(file, 0);
    ASSERT_EQ(pipe(pipeEnds), 0);
#endif
    RecordingQtCalls fake;
    fake.startResult = false;
    bool started = false;
    {
        const platform::ScopedCalls scoped(fake, fake);
        started = startHandOff(request);
    }
#ifndef _WIN32
    // Closed only after the start has returned; closing them earlier would leave nothing to
    // inherit and empty the descriptor check of meaning.
    close(file);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
#endif
    EXPECT_TRUE(started);
    // The failure text belongs to the first way and is written before the second is tried, so it
    // appears although the hand-off succeeds.
    EXPECT_EQ(outcome(started, fake), (QStringList{"started", "start", "debug", "detached start",
                                                   "create process failed"}));
    ASSERT_EQ(fake.detachedStarts.size(), 1u);
    EXPECT_EQ(fake.detachedStarts[0].program, m_launcher);
    EXPECT_EQ(fake.detachedStarts[0].arguments, launcherArguments(request, false));

    const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(m_record);
    ASSERT_TRUE(record.found);
    EXPECT_EQ(record.arguments, launcherArguments(request, false));
    EXPECT_EQ(record.arguments[4], "/app_id=pdf view");
    // The detached start keeps the caller's current directory, whereas the first way runs the
    // launcher in the system directory.
    EXPECT_EQ(comparablePath(record.workingDirectory), comparablePath(QDir::currentPath()));
    EXPECT_EQ(record.descriptors, QList<int>{});
}

// A launcher line up to the limit of a process's command line (kMaxCommandLine units with the
// terminating zero) starts whole; a longer one is refused by the first way, and the detached
// start is not tried with the same arguments: nothing starts, nothing is cut. Both ways are the
// backend's, seen through the seam.
TEST_P(StartTest, LauncherLineStartsUpToTheLimitAndNothingOverIt)
{
    struct Row
    {
        int fileLength;
        std::size_t lineLength; // the source tag fills the line to it; 0: as the file makes it
        bool starts;
    };
    // The limit counts the terminating zero: with kMaxCommandLine at 32767, a line of 32766
    // characters starts and one of 32767 does not.
    const Row rows[] = {
        {23900, platform::kMaxCommandLine - 1, true},
        {23900, platform::kMaxCommandLine, false},
        {24600, 0, false}, // the payload's Base64 form alone is 32 816 characters
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.lineLength);
        RecordingQtCalls fake;
        fake.forwardStarts = true;
        const platform::ScopedCalls scoped(fake, fake);
        HandOffRequest request{"photo2pdf", {}, QString(row.fileLength, 'f'), {}, {}};
        // The line is first planned with an empty source, then the source is filled with the
        // missing number of letters. Each "s" needs no quoting and adds exactly one character: a
        // line of 32000 would get 766 of them to reach 32766.
        if (row.lineLength)
            request.src =
                QString(int(row.lineLength) - int(planHandOff(request).commandLine->size()), 's');
        const HandOffPlan plan = planHandOff(request);
        if (row.lineLength) {
            EXPECT_EQ(std::size_t(plan.commandLine->size()), row.lineLength);
        }
        const bool started = startHandOff(request);
        // Even the overlong line reaches the first way once; planning does not hold it back.
        EXPECT_EQ(fake.starts.size(), 1u);
        EXPECT_TRUE(fake.detachedStarts.empty());
        if (row.starts) {
            EXPECT_TRUE(started);
            EXPECT_EQ(handOffFailureReason(plan), "");
            // Only one row starts a launcher, so the record can only be its own. A second starting
            // row would have to remove the file first.
            const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(m_record);
            ASSERT_TRUE(record.found);
            ASSERT_EQ(record.arguments.size(), 7);
            EXPECT_EQ(record.arguments[5], "/src=photo_" + request.src);
        } else {
            EXPECT_FALSE(started);
            EXPECT_EQ(fake.debugTexts, std::vector<std::u16string>{u"create process failed"});
            // The reason comes from the plan alone, while the debug output carries just the
            // general text.
            EXPECT_EQ(handOffFailureReason(plan),
                      "launcher " + m_launcher +
                          ": the command line is longer than 32766 characters");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Installations, StartTest, testing::Values("Suite", "Demo Suite"),
                         [](const testing::TestParamInfo<const char *> &instance) {
                             // Test names may not contain spaces, so "Demo Suite" becomes
                             // DemoSuite.
                             return QString(instance.param).remove(' ').toStdString();
                         });

TEST(HandOff, InsideThePhotoApplicationTheSourceTagIsMarked)
{
    TemporaryHome::setInstallRoot(QSettings::UserScope, kRoot);
    RecordingQtCalls fake;
    fake.executable = u"/opt/suite/juxphoto+.exe";
    const platform::ScopedCalls scoped(fake, fake);
    startHandOff(typicalRequest());
    ASSERT_EQ(fake.starts.size(), 1u);
    const QStringList arguments = split(toQString(fake.starts[0].commandLine));
    // This split includes the program, so there are eight entries and the source stands at index
    // 6, not at 5 as in the launcher's record.
    ASSERT_EQ(arguments.size(), 8);
    EXPECT_EQ(arguments[6], "/src=D_photo_menu");
}

TEST(HandOff, WithoutAnInstallRootNothingStarts)
{
    // Both scopes are cleared, since a root found in either would let the hand-off go on.
    TemporaryHome::setInstallRoot(QSettings::UserScope, QVariant());
    TemporaryHome::setInstallRoot(QSettings::SystemScope, QVariant());
    RecordingQtCalls fake;
    fake.startResult = false;
    const platform::ScopedCalls scoped(fake, fake);
    EXPECT_EQ(outcome(startHandOff(typicalRequest()), fake),
              (QStringList{"failed", "debug", "debug", "hand-off refused: no installation root",
                           "create process failed"}));
}

// A relative root would let the caller's working directory choose the program.
TEST(HandOff, WithARelativeInstallRootNothingStarts)
{
    // The roots cover a plain name, a parent step and a parent step with a backslash; the message
    // repeats each as it was set.
    for (const QString root : {"sub", "../x", R"(..\x)"}) {
        TemporaryHome::setInstallRoot(QSettings::UserScope, root);
        RecordingQtCalls fake;
        const platform::ScopedCalls scoped(fake, fake);
        EXPECT_EQ(outcome(startHandOff(typicalRequest()), fake),
                  (QStringList{"failed", "debug", "debug",
                               "hand-off refused: the installation root \"" + root +
                                   "\" is not an absolute path",
                               "create process failed"}));
    }
    TemporaryHome::setInstallRoot(QSettings::UserScope, QVariant());
}

// Both ways fail: the real detached start of a launcher that is not there.
TEST(HandOff, FailsWhenNeitherWayStartsTheLauncher)
{
    // Only the root folder is made. The launcher's place one level above it stays empty, so the
    // detached start has nothing to run.
    const QString root = TemporaryHome::current().path("empty suite/office6");
    QDir().mkpath(root);
    TemporaryHome::setInstallRoot(QSettings::UserScope, root);
    RecordingQtCalls fake;
    fake.startResult = false;
    const platform::ScopedCalls scoped(fake, fake);
    // An empty request is not refused: both ways are tried. The second failure adds no debug text
    // of its own.
    EXPECT_EQ(outcome(startHandOff({}), fake),
              (QStringList{"failed", "start", "debug", "detached start", "create process failed"}));
}

// A found setting is kept for the module's life, and a new seam starts without it.
TEST(HandOff, InstallRootFoundIsKeptUntilTheSeamChanges)
{
    const QString first = TemporaryHome::current().path("first/office6");
    const QString second = TemporaryHome::current().path("second/office6");
    TemporaryHome::setInstallRoot(QSettings::UserScope, first);
    {
        RecordingQtCalls fake;
        const platform::ScopedCalls scoped(fake, fake);
        // This first plan fills the cache; without it the changed setting below would simply be
        // read.
        EXPECT_EQ(planHandOff(typicalRequest()).installRoot.value, first);
        TemporaryHome::setInstallRoot(QSettings::UserScope, second);
        EXPECT_EQ(planHandOff(typicalRequest()).installRoot.value, first);
    }
    // The inner scope has ended, so installing this seam drops the kept root and the next plan
    // reads the second one.
    RecordingQtCalls fake;
    const platform::ScopedCalls scoped(fake, fake);
    EXPECT_EQ(planHandOff(typicalRequest()).installRoot.value, second);
    // Clears the user's root so that it does not carry over into a later case.
    TemporaryHome::setInstallRoot(QSettings::UserScope, QVariant());
}

} // namespace
