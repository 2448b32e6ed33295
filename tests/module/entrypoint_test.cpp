// The real module, loaded with dlopen: by a small host program for each entry mode, and by this
// test program itself as a long-lived host.
#include "standinsuite.h"
#include "support/processcensus.h"

#include <QDateTime>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace {

PHOTOPLUGIN_TEMPORARY_HOME();

class ModuleTest : public StandInSuiteTest
{
protected:
    static HostRun host(const QString &commandLine, bool dropClock = false,
                        const std::vector<std::pair<std::string, std::string>> &env = {})
    {
        // The order is fixed: module_host looks for the option only directly after the module path
        // and takes exactly one argument after it as the command line.
        std::vector<std::string> argv{MODULE_HOST_PATH, MODULE_PATH};
        if (dropClock)
            argv.push_back("--drop-clock-capability");
        argv.push_back(commandLine.toStdString());
        return runHost(argv, outputFile(), env);
    }
};

TEST_F(ModuleTest, DefaultModeHandsOffToPhoto2pdfInTheSystemDirectory)
{
    EXPECT_EQ(host(R"(C:\a.jpg C:\b.jpg)").status, 101);
    const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(recordPath());
    ASSERT_TRUE(record.found);
    EXPECT_EQ(record.program, launcher());
    // With no mode in the command line the id falls back to photo2pdf, and with no -src the source
    // is the bare prefix "photo_".
    EXPECT_EQ(record.arguments,
              launcherEntries("/app_id=photo2pdf", "/src=photo_",
                              "/app_params=Ii9maWxlPUM6XGEuanBnfEM6XGIuanBnIg=="));
    EXPECT_EQ(record.workingDirectory, QDir(SYSTEM_DIRECTORY).canonicalPath());
}

TEST_F(ModuleTest, NamedModeHandsOffTheTypicalRequest)
{
    EXPECT_EQ(host(R"(/photo2pdf "C:\My Pictures\a.jpg" -src=menu)").status, 101);
    const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(recordPath());
    EXPECT_EQ(record.arguments,
              launcherEntries("/app_id=photo2pdf", "/src=photo_menu",
                              "/app_params=Ii9maWxlPUM6XE15IFBpY3R1cmVzXGEuanBnIg=="));
}

TEST_F(ModuleTest, IdAndSourceWithSpacesAndQuotesArriveAsOneArgument)
{
    EXPECT_EQ(host(R"("/pdf view" "-src=a \"b\" c" -action=x)").status, 101);
    const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(recordPath());
    // An assertion, not an expectation: the indexes below would run past the end of a shorter
    // list.
    ASSERT_EQ(record.arguments.size(), 7);
    EXPECT_EQ(record.arguments[4], "/app_id=pdf view");
    EXPECT_EQ(record.arguments[5], R"(/src=photo_a "b" c)");
    // No file was given, so the payload keeps an empty "/file=", and -action=x is passed on as
    // /action=x.
    EXPECT_EQ(payloadOf(record), R"("/file=" /action=x)");
}

TEST_F(ModuleTest, NonAsciiFileNamesSurvive)
{
    const QString file = QString::fromUtf16(u"C:\\Bilder\\\u00e9t\u00e9 \u65e5\u672c.jpg");
    // One name is quoted and one is not, and the payload joins them with "|". U+1F600 takes two
    // UTF-16 units, so a conversion that handles single units would damage it.
    EXPECT_EQ(host("/photo2pdf \"" + file + QString::fromUtf16(u"\" \U0001F600.png")).status, 101);
    const testsupport::LauncherRecord record = testsupport::waitForLauncherRecord(recordPath());
    EXPECT_EQ(payloadOf(record), "\"/file=" + file + QString::fromUtf16(u"|\U0001F600.png\""));
}

TEST_F(ModuleTest, MissingLauncherGivesZero)
{
    EXPECT_EQ(host("/photo2pdf a.jpg", false, homeWithoutLauncher()).status, 100);
}

TEST_F(ModuleTest, ClockModeWithoutItsValuesEndsWithMinusOne)
{
    // A status keeps the low eight bits, so -1 is seen as 255. The three lines cover no value, one
    // value missing and a value that is not a number.
    EXPECT_EQ(host("/syncsystemtime").status, 255);
    EXPECT_EQ(host("/SyncSystemTime -internettime=5").status, 255);
    EXPECT_EQ(host("/syncsystemtime -internettime=12x -localtime=5").status, 255);
}

TEST_F(ModuleTest, ClockModeWithoutTheCapabilityEndsWithOne)
{
    // Equal values: even a wrongly allowed change would set the clock to its own reading.
    const QString now = QString::number(QDateTime::currentMSecsSinceEpoch());
    const HostRun result =
        host("/syncsystemtime -internettime=" + now + " -localtime=" + now, true);
    EXPECT_EQ(result.status, 1) << result.output.toStdString();
}

TEST_F(ModuleTest, ManyHandOffsFromOneHostLeaveNoChildAndNoDescriptor)
{
    unsetenv("PHOTOPLUGIN_LAUNCHER_RECORD");
    void *module = dlopen(MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(module) << dlerror();
    using EntryPointFunction = int (*)(void *, void *, const char16_t *, int);
    const auto entryPoint = reinterpret_cast<EntryPointFunction>(dlsym(module, "EntryPoint"));
    ASSERT_TRUE(entryPoint);
    const char16_t *commandLine = uR"(/photo2pdf "C:\My Pictures\a.jpg" -src=menu)";

    ASSERT_EQ(entryPoint(nullptr, module, commandLine, 1), 1); // first use settles the caches
    const int descriptors = testsupport::openDescriptors();
    // The count must match exactly, so even a single descriptor left behind in 200 rounds fails
    // the test.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(entryPoint(nullptr, module, commandLine, 1), 1) << "hand-off " << i;
    EXPECT_EQ(testsupport::openDescriptors(), descriptors);
    // No child is left, running or ended: the kernel says so at once, and leaves any it finds.
    siginfo_t child = {};
    // With WNOHANG a child that still runs would give 0, not -1; -1 with ECHILD means there is no
    // child at all.
    EXPECT_EQ(waitid(P_ALL, 0, &child, WEXITED | WNOHANG | WNOWAIT), -1) << child.si_pid;
    EXPECT_EQ(errno, ECHILD);
    dlclose(module);
    testsupport::recordLauncherIn(recordPath());
}

} // namespace
