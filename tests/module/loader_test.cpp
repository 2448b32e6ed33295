// photoplugin-run, the loader: its options, exit statuses and quoting, with the module it finds
// beside itself and the stand-in launcher.
#include "standinsuite.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

PHOTOPLUGIN_TEMPORARY_HOME();

class LoaderTest : public StandInSuiteTest
{
protected:
    static HostRun loader(const std::vector<std::string> &arguments,
                          const std::vector<std::pair<std::string, std::string>> &env = {})
    {
        std::vector<std::string> argv{LOADER_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return runHost(argv, outputFile(), env);
    }
};

TEST_F(LoaderTest, HelpDescribesTheUse)
{
    const HostRun result = loader({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.output.contains(
        "usage: photoplugin-run [--module FILE] [--verbose] [--dry-run] [--] ARG..."));
    EXPECT_TRUE(result.output.contains("Exit status"));
}

TEST_F(LoaderTest, UsageErrorsExitWithTwo)
{
    const std::vector<std::vector<std::string>> mistakes = {
        {"--bogus"}, {"--module"}, {"--command-line"}, {"--command-line", "/photo2pdf", "extra"},
        {R"("a b)"}, // a first argument the Windows rules cannot give back
    };
    for (const std::vector<std::string> &arguments : mistakes) {
        const HostRun result = loader(arguments);
        EXPECT_EQ(result.status, 2) << arguments.front();
        EXPECT_TRUE(result.output.startsWith("photoplugin-run: ")) << result.output.toStdString();
    }
}

// Each says in one line which file and why, as "cannot load FILE: REASON"; what is not a regular
// file is not opened at all (a FIFO would hold the load until something writes to it). A name
// without a slash is a file of the working directory, never a library of the search path.
TEST_F(LoaderTest, ModuleThatCannotBeLoadedExitsWithThreeAndSaysWhy)
{
    const QString fifo = testsupport::TemporaryHome::current().path("module-fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString text = testsupport::TemporaryHome::current().path("module.txt");
    QFile(text).open(QIODevice::WriteOnly);
    const std::string noFile = "cannot open shared object file: No such file or directory";
    const struct
    {
        std::string module;
        std::string shown;  // the file the line names
        std::string reason; // empty: any reason the system gives
    } cases[] = {
        {"/nonexistent/libphotoplugin.so", "/nonexistent/libphotoplugin.so", noFile},
        {VRNLAUNCH_PATH, VRNLAUNCH_PATH, ""},
        {text.toStdString(), text.toStdString(), ""},
        {fifo.toStdString(), fifo.toStdString(), "not a regular file"},
        {QFileInfo(fifo).path().toStdString(), QFileInfo(fifo).path().toStdString(),
         "not a regular file"},
        // The C library is on every search path; the working directory has no such file.
        {"libc.so.6", "./libc.so.6", noFile},
    };
    for (const auto &c : cases) {
        // timeout ends a load that waits, with status 124.
        const HostRun result =
            runHost({"/usr/bin/timeout", "20", LOADER_PATH, "--module", c.module, "/photo2pdf"},
                    outputFile());
        EXPECT_EQ(result.status, 3) << c.module;
        const QByteArray start =
            "photoplugin-run: cannot load " + QByteArray(c.shown.c_str()) + ": ";
        ASSERT_TRUE(result.output.startsWith(start)) << result.output.toStdString();
        EXPECT_TRUE(result.output.endsWith('\n')) << result.output.toStdString();
        EXPECT_EQ(result.output.count('\n'), 1) << result.output.toStdString();
        const QByteArray reason = result.output.mid(start.size()).chopped(1);
        if (c.reason.empty()) {
            EXPECT_FALSE(reason.isEmpty()) << result.output.toStdString();
            EXPECT_NE(reason.front(), ':') << result.output.toStdString();
            EXPECT_NE(reason.front(), ' ') << result.output.toStdString();
            EXPECT_FALSE(reason.contains(c.module.c_str())) << result.output.toStdString();
        } else {
            EXPECT_EQ(reason.toStdString(), c.reason);
        }
    }
}

TEST_F(LoaderTest, ModuleNameWithoutASlashIsAFileOfTheWorkingDirectory)
{
    const QString directory = testsupport::TemporaryHome::current().path("module-here");
    ASSERT_TRUE(QDir().mkpath(directory));
    ASSERT_TRUE(QFile::link(QStringLiteral(MODULE_PATH), directory + "/here.so"));
    const HostRun result =
        runHost({"/usr/bin/env", "-C", QFile::encodeName(directory).toStdString(), LOADER_PATH,
                 "--module", "here.so", "/photo2pdf", "a.jpg"},
                outputFile());
    EXPECT_EQ(result.status, 0) << result.output.toStdString();
    EXPECT_EQ(testsupport::waitForLauncherRecord(recordPath()).program, launcher());
}

TEST_F(LoaderTest, ArgumentsReachTheLauncherThroughTheModuleBesideTheLoader)
{
    EXPECT_EQ(loader({"/photo2pdf", R"(C:\My Pictures\a.jpg)", "-src=menu"}).status, 0);
    const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(recordPath());
    EXPECT_EQ(record.program, launcher());
    EXPECT_EQ(record.arguments,
              launcherEntries("/app_id=photo2pdf", "/src=photo_menu",
                              "/app_params=Ii9maWxlPUM6XE15IFBpY3R1cmVzXGEuanBnIg=="));
}

TEST_F(LoaderTest, CommandLineTextIsPassedUnchanged)
{
    EXPECT_EQ(loader({"--module", MODULE_PATH, "--command-line",
                      R"(/photo2pdf "C:\My Pictures\a.jpg" /photo -src=menu)"})
                  .status,
              0);
    EXPECT_EQ(payloadOf(testsupport::waitForLauncherRecord(recordPath())),
              R"("/file=C:\My Pictures\a.jpg")");
}

TEST_F(LoaderTest, ArgumentsAreQuotedSoTheyComeBackExactly)
{
    EXPECT_EQ(loader({"--", R"(C:\dir with space\)", R"(-action=a"b)",
                      R"(-photo_token=back\\"slash)", "", "\t", "--level=3"})
                  .status,
              0);
    EXPECT_EQ(payloadOf(testsupport::waitForLauncherRecord(recordPath())),
              "\"/file=C:\\dir with space\\||\t\" /action=a\"b /photo_token=back\\\\\"slash");
}

TEST_F(LoaderTest, FailedHandOffExitsWithOne)
{
    EXPECT_EQ(loader({"/photo2pdf", "a.jpg"}, homeWithoutLauncher()).status, 1);
}

TEST_F(LoaderTest, ClockModeEndsWithTheModulesStatus)
{
    EXPECT_EQ(loader({"/syncsystemtime", "-internettime=5"}).status, 255);
}

} // namespace
