// Requests through the built module's EntryPoint, called by the loader photoplugin-run, in a suite
// installation that the suite's "InstallRoot" setting names, with the stand-in launcher recording
// what it receives. The same table (requestcases.h) runs natively and under wine, so the Linux
// and the Windows module hand over the same launcher arguments and payloads.
#include "requestcases.h"
#include "startedprocesses.h"
#include "suitesettings.h"

#include "formats/cmdline.h"
#include "platform/moduleinfo.h"
#include "platform/paths.h"
#include "support/launcherrecord.h"
#include "support/qtprinting.h"
#include "support/testname.h"

#include <QDateTime>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

const QStringList kFixedEntries = {"Run", "/InstanceId=JuxCloudSvr", "juxcloudsvrimp.dll",
                                   "/run_app"};

// A program of the build, beside this test program.
QString builtProgram(const char *fileName)
{
    const QString self = QDir::fromNativeSeparators(
        QString::fromStdU16String(platform::native::executablePath(32768)));
    return QFileInfo(self).dir().filePath(QString::fromUtf8(fileName));
}

class RequestTest : public testing::Test
{
protected:
    static constexpr int kNoStatus = -1000;

    void SetUp() override
    {
        ASSERT_TRUE(m_directory.isValid());
        m_record = m_directory.filePath("record.json");
        testsupport::recordLauncherIn(m_record);
        setInstallRootSetting(SettingsScope::User, {});
        setInstallRootSetting(SettingsScope::Machine, {});
    }

    void TearDown() override
    {
        setInstallRootSetting(SettingsScope::User, {});
        setInstallRootSetting(SettingsScope::Machine, {});
    }

    // A suite installation below the test's directory; returns its launcher's path.
    QString installSuite(SettingsScope scope, const QString &folder)
    {
        const QString root = testsupport::makeStandInInstallationFrom(
            builtProgram(VRNLAUNCH_FILE_NAME), m_directory.path(), folder);
        EXPECT_TRUE(setInstallRootSetting(scope, root));
        return QDir(m_directory.path()).filePath(folder + "/vrnlaunch.exe");
    }

    // Runs the loader with the command-line text; its exit status, or kNoStatus when it did not
    // end by itself.
    static int runLoader(const QString &commandLine)
    {
        return runLoaderWith({"--command-line", commandLine});
    }

    // Runs the loader with the arguments, its messages discarded; as runLoader.
    static int runLoaderWith(const QStringList &arguments)
    {
        QProcess loader;
        loader.setProcessChannelMode(QProcess::MergedChannels);
        loader.setStandardOutputFile(QProcess::nullDevice());
        loader.start(builtProgram(LOADER_FILE_NAME), arguments);
        if (!loader.waitForFinished(30000) || loader.exitStatus() != QProcess::NormalExit)
            return kNoStatus;
        return loader.exitCode();
    }

    // What the loader printed with these options before the command-line text: its exit
    // status (or kNoStatus), then its output and its error output, each as lines.
    struct Printed
    {
        int status = kNoStatus;
        QStringList output;
        QStringList errors;
    };
    static Printed runLoaderPrinting(const QStringList &options, const QString &commandLine)
    {
        QProcess loader;
        loader.start(builtProgram(LOADER_FILE_NAME),
                     options + QStringList{"--command-line", commandLine});
        Printed printed;
        if (loader.waitForFinished(30000) && loader.exitStatus() == QProcess::NormalExit)
            printed.status = loader.exitCode();
        const auto lines = [](const QByteArray &text) {
            return QString::fromUtf8(text).remove('\r').split('\n', Qt::SkipEmptyParts);
        };
        printed.output = lines(loader.readAllStandardOutput());
        printed.errors = lines(loader.readAllStandardError());
        return printed;
    }

    static QString systemDirectory()
    {
        return QDir::cleanPath(QDir::fromNativeSeparators(
            QString::fromStdU16String(platform::native::systemDirectory(platform::kMaxPath))));
    }

    QTemporaryDir m_directory;
    QString m_record;
};

class RequestTableTest : public RequestTest, public testing::WithParamInterface<RequestCase>
{
};

TEST_P(RequestTableTest, LauncherReceivesTheSevenEntries)
{
    const RequestCase &c = GetParam();
    const QString launcher = installSuite(SettingsScope::User, "Demo Suite");
    ASSERT_EQ(runLoader(QString::fromUtf16(c.commandLine)), c.started ? 0 : 1);

    const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(m_record);
    ASSERT_TRUE(record.found);
    EXPECT_EQ(record.program, launcher);
    const QString parameters = QString::fromLatin1(c.payload.toUtf8().toBase64());
    EXPECT_EQ(record.arguments,
              kFixedEntries + QStringList({"/app_id=" + c.appId, "/src=" + c.sourceTag,
                                           "/app_params=" + parameters}));
    EXPECT_EQ(QDir::cleanPath(QDir::fromNativeSeparators(record.workingDirectory)),
              systemDirectory());
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestTableTest, testing::ValuesIn(kRequestCases),
                         testsupport::CaseName());

TEST_F(RequestTest, MachineScopeWhenTheUserScopeHasNoValue)
{
    const QString launcher = installSuite(SettingsScope::Machine, "Machine Suite");
    ASSERT_EQ(runLoader(QString::fromUtf16(kRequestCases[0].commandLine)), 0);
    const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(m_record);
    ASSERT_TRUE(record.found);
    EXPECT_EQ(record.program, launcher);
}

// The dry run names the file or key that answered and its scope: a value only in the machine's
// settings is the system's (the user's reading finds it through Qt's fallbacks), and no fallback
// of its scope; in the user's settings it is the user's.
TEST_F(RequestTest, DryRunNamesTheSettingsThatAnsweredAndTheirScope)
{
    for (const SettingsScope scope : {SettingsScope::Machine, SettingsScope::User}) {
        installSuite(scope, "Suite");
        const Printed printed =
            runLoaderPrinting({"--dry-run"}, QString::fromUtf16(kRequestCases[0].commandLine));
        EXPECT_EQ(printed.status, 0);
        EXPECT_TRUE(
            printed.output.contains(scope == SettingsScope::User ? "scope: user" : "scope: system"))
            << printed.output.join('\n').toStdString();
        EXPECT_TRUE(printed.output.contains("settings: " + installRootSettingPlace(scope)))
            << printed.output.join('\n').toStdString();
    }
}

TEST_F(RequestTest, UserScopeComesFirst)
{
    installSuite(SettingsScope::Machine, "Machine Suite");
    const QString launcher = installSuite(SettingsScope::User, "User Suite");
    ASSERT_EQ(runLoader(QString::fromUtf16(kRequestCases[0].commandLine)), 0);
    EXPECT_EQ(testsupport::waitForLauncherRecord(m_record).program, launcher);
}

// A launcher line over a process's limit is not cut: nothing starts and EntryPoint gives 0.
TEST_F(RequestTest, LauncherLineOverTheLimitStartsNothing)
{
    installSuite(SettingsScope::User, "Demo Suite");
    const StartedProcesses started;
    ASSERT_TRUE(started.isWatching());
    EXPECT_EQ(runLoader("/photo2pdf " + longFileName()), 1);
    EXPECT_FALSE(started.startedBesides(1)) << "the loader started a process";
    EXPECT_FALSE(QFile::exists(m_record));
}

// The loader ends with the clock mode's status. The program runs without the capability to set
// the clock (and wine refuses any real change), so a shift of two seconds is refused.
TEST_F(RequestTest, ClockModeEndsTheLoaderWithTheClockStatus)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const QString shift = QString("/syncsystemtime -internettime=%1 -localtime=%2");
    EXPECT_EQ(runLoader(shift.arg(now + 2000).arg(now)), 1);
    // The status -1 is seen as 255 on Linux (8 bits of status), as -1 on Windows.
    EXPECT_EQ(runLoader("/syncsystemtime -internettime=5") & 0xff, 255);
    EXPECT_EQ(runLoader("/SyncSystemTime -internettime=1x -localtime=5") & 0xff, 255);
}

// The loader's own statuses: 2 for a usage error, 3 for a module it cannot load or that has no
// EntryPoint (the stand-in launcher is a program, not a module).
TEST_F(RequestTest, LoaderStatusesForUsageAndLoadErrors)
{
    EXPECT_EQ(runLoaderWith({"--bogus"}), 2);
    EXPECT_EQ(runLoaderWith({"--command-line"}), 2);
    EXPECT_EQ(runLoaderWith({"--module", m_directory.filePath("missing.dll"), "/photo2pdf"}), 3);
    EXPECT_EQ(runLoaderWith({"--module", builtProgram(VRNLAUNCH_FILE_NAME), "/photo2pdf"}), 3);
}

TEST_F(RequestTest, NoInstallationStartsNothingAndTheVerboseRunSaysWhy)
{
    const StartedProcesses started;
    ASSERT_TRUE(started.isWatching());
    const Printed printed =
        runLoaderPrinting({"--verbose"}, QString::fromUtf16(kRequestCases[0].commandLine));
    EXPECT_EQ(printed.status, 1);
    EXPECT_TRUE(printed.errors.contains("photoplugin: hand-off refused: no installation root"))
        << printed.errors.join('\n').toStdString();
    const QStringList reasons = printed.errors.filter("no \"InstallRoot\" setting");
    ASSERT_EQ(reasons.size(), 1) << printed.errors.join('\n').toStdString();
    // It names where each scope's setting goes; in the registry the place is the whole key that
    // holds the value, so only the value's name is added.
    const QString user = installRootSettingPlace(SettingsScope::User);
    const QString what =
        user.startsWith("HKEY_") ? "the value InstallRoot" : "the key 6.0/Common/InstallRoot";
    EXPECT_EQ(reasons.front(), "photoplugin-run: nothing started: no \"InstallRoot\" setting: "
                               "write " +
                                   what + " in " + user + " (user) or " +
                                   installRootSettingPlace(SettingsScope::Machine) + " (system)");
    EXPECT_FALSE(started.startedBesides(1)) << "the loader started a process";
    EXPECT_FALSE(QFile::exists(m_record));
}

// A byte-array setting whose text loses characters is refused as a NUL in a text value is: Qt's
// conversion ends at the NUL (here at the root of an installation that would start) and turns
// what is not UTF-8 into U+FFFD (another path, here one that holds a launcher too). Nothing but
// the loader's one line is printed, for these and for a NUL in a text value: no warning of Qt's
// about the name.
TEST_F(RequestTest, SettingThatLosesCharactersStartsNothingAndOnlyOurLineIsPrinted)
{
    const StartedProcesses started;
    ASSERT_TRUE(started.isWatching());
    const QString root = QFileInfo(installSuite(SettingsScope::User, "S")).path() + "/office6";
    installSuite(SettingsScope::User, QString::fromUtf16(u"S/b\uFFFD"));
    const QByteArray cutAtNul = root.toUtf8() + QByteArray("\0/elsewhere/office6", 19);
    const QByteArray notUtf8 = QDir(m_directory.path()).filePath("S/b").toUtf8() + "\xff/office6";
    const QString request = QString::fromUtf16(kRequestCases[0].commandLine);
    const QString lossy = "hand-off refused: the value of \"InstallRoot\" loses characters as text";
    const struct
    {
        const char *name;
        QByteArray bytes; // a byte-array setting, or empty for the text
        QString text;
        QString refusal;
    } cases[] = {
        {"byte array cut at a NUL", cutAtNul, {}, lossy},
        {"byte array that is not UTF-8", notUtf8, {}, lossy},
        {"text holding a NUL",
         {},
         root + QChar(u'\0') + "/x",
         "hand-off refused: a text holds a NUL character"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.bytes.isEmpty() ? setInstallRootSetting(SettingsScope::User, c.text)
                                      : setInstallRootBytes(SettingsScope::User, c.bytes));
        const Printed printed = runLoaderPrinting({}, request);
        EXPECT_EQ(printed.status, 1);
        // One line, the loader's, ending in the refusal.
        EXPECT_EQ(printed.errors.size(), 1) << printed.errors.join('\n').toStdString();
        EXPECT_EQ(
            printed.errors.filter(QRegularExpression("^photoplugin-run: nothing started: .*: " +
                                                     QRegularExpression::escape(c.refusal) + "$")),
            printed.errors);
        const Printed verbose = runLoaderPrinting({"--verbose"}, request);
        EXPECT_EQ(verbose.status, 1);
        EXPECT_TRUE(verbose.errors.contains("photoplugin: " + c.refusal))
            << verbose.errors.join('\n').toStdString();
        EXPECT_EQ(verbose.errors.filter(QRegularExpression("^photoplugin(-run)?: ")),
                  verbose.errors)
            << verbose.errors.join('\n').toStdString();
    }
    // Each case runs the loader twice; the two suites and each case write the setting once.
    const int settingWrites = 2 + int(std::size(cases));
    EXPECT_FALSE(started.startedBesides(2 * int(std::size(cases)) +
                                        settingWrites * programsPerSettingWrite()))
        << "the loader started a process";
    EXPECT_FALSE(QFile::exists(m_record));
}

// The dry run starts nothing and prints the launcher's command line, which the Windows rules
// split into exactly what the launcher receives when the request is run.
TEST_F(RequestTest, DryRunPrintsWhatTheLauncherThenReceives)
{
    installSuite(SettingsScope::User, "Demo Suite");
    const QString request = QString::fromUtf16(kRequestCases[0].commandLine);
    QStringList dryRunLines;
    {
        const StartedProcesses started;
        ASSERT_TRUE(started.isWatching());
        const Printed printed = runLoaderPrinting({"--dry-run"}, request);
        EXPECT_EQ(printed.status, 0);
        dryRunLines = printed.output.filter(QRegularExpression("^command line: "));
        ASSERT_EQ(dryRunLines.size(), 1) << printed.output.join('\n').toStdString();
        EXPECT_FALSE(started.startedBesides(1)) << "the dry run started a process";
        EXPECT_FALSE(QFile::exists(m_record));
    }

    ASSERT_EQ(runLoader(request), 0);
    const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(m_record);
    ASSERT_TRUE(record.found);
    QStringList split;
    for (const std::u16string &argument : formats::splitWindowsCommandLine(
             dryRunLines.front().mid(int(std::strlen("command line: "))).toStdU16String()))
        split.append(QString::fromStdU16String(argument));
    EXPECT_EQ(split, QStringList{record.program} + record.arguments);
}

} // namespace
