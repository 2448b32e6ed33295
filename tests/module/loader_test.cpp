// photoplugin-run, the loader: its options, exit statuses and quoting, with the module it finds
// beside itself and the stand-in launcher.
#include "standinsuite.h"

namespace {

PHOTOPLUGIN_TEMPORARY_HOME();

class LoaderTest : public StandInSuiteTest
{
protected:
    static testsupport::ProgramResult
    loader(const std::vector<std::string> &arguments,
           const std::vector<std::pair<std::string, std::string>> &env = {})
    {
        std::vector<std::string> argv{LOADER_PATH};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return testsupport::runProgram(argv, outputFile(), env);
    }
};

TEST_F(LoaderTest, HelpDescribesTheUse)
{
    const testsupport::ProgramResult result = loader({"--help"});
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
        const testsupport::ProgramResult result = loader(arguments);
        EXPECT_EQ(result.status, 2) << arguments.front();
        EXPECT_TRUE(result.output.startsWith("photoplugin-run: ")) << result.output.toStdString();
    }
}

TEST_F(LoaderTest, ModuleThatCannotBeLoadedExitsWithThree)
{
    EXPECT_EQ(loader({"--module", "/nonexistent/libphotoplugin.so", "/photo2pdf"}).status, 3);
    EXPECT_EQ(loader({"--module", VRNLAUNCH_PATH, "/photo2pdf"}).status, 3);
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
