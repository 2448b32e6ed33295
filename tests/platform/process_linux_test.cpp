// The Linux backend's own promises: a relative program name is taken from the caller's working
// directory, no descriptor beyond 0 to 2 reaches the program, and the started programs never
// become the caller's zombies.
#include "process_support.h"
#include "support/processcensus.h"

#include "formats/cmdline.h"
#include "formats/utf.h"
#include "platform/process.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

class ProcessLinuxTest : public processtest::ProbeTest
{
};

// Relative to the caller's directory, not to the working directory the program is started in.
TEST_F(ProcessLinuxTest, RelativeProgramNameIsTheCallersInAnotherDirectory)
{
    const std::filesystem::path relative = std::filesystem::relative(
        std::filesystem::path(processtest::probePath()), std::filesystem::current_path());
    ASSERT_TRUE(relative.is_relative());
    ASSERT_FALSE(std::filesystem::exists(m_directory / relative));
    const std::u16string line = *formats::joinCommandLine({relative.u16string(), u"x"});
    ASSERT_TRUE(startLine(line, m_directory.u16string()));
    const std::vector<std::string> record = waitForRecord();
    EXPECT_EQ(processtest::valuesOf(record, "arg"),
              (std::vector<std::string>{relative.string(), "x"}));
    EXPECT_EQ(processtest::valuesOf(record, "cwd"),
              std::vector<std::string>{formats::utf16ToUtf8(m_directory.u16string())});
}

TEST_F(ProcessLinuxTest, PassesNoDescriptorBeyondTheStandardOnes)
{
    const int inheritable = open("/dev/null", O_RDONLY); // without O_CLOEXEC on purpose
    ASSERT_GE(inheritable, 0);
    ASSERT_TRUE(startLine(probeLine({}), u""));
    const std::vector<std::string> record = waitForRecord();
    close(inheritable);
    ASSERT_FALSE(record.empty());
    for (const std::string &fd : processtest::valuesOf(record, "fd"))
        EXPECT_LE(std::atoi(fd.c_str()), 2) << "inherited descriptor " << fd;
}

// The caller's ignored and blocked signals are its own: the program starts with every signal's
// default action and none blocked, leads a session of its own and is not the caller's child.
TEST_F(ProcessLinuxTest, StartsWithDefaultSignalsInASessionOfItsOwnAndAnotherParent)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousPipe = {};
    struct sigaction previousUser = {};
    sigaction(SIGPIPE, &ignore, &previousPipe);
    sigaction(SIGUSR1, &ignore, &previousUser);
    sigset_t block;
    sigset_t previousMask;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &block, &previousMask);
    const bool started = startLine(probeLine({}), u"");
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    sigaction(SIGUSR1, &previousUser, nullptr);
    sigaction(SIGPIPE, &previousPipe, nullptr);
    ASSERT_TRUE(started);

    const std::vector<std::string> record = waitForRecord();
    EXPECT_EQ(processtest::valuesOf(record, "ignored"), std::vector<std::string>{});
    EXPECT_EQ(processtest::valuesOf(record, "blocked"), std::vector<std::string>{});
    EXPECT_EQ(processtest::valuesOf(record, "session"), std::vector<std::string>{"1"});
    const std::vector<std::string> parent = processtest::valuesOf(record, "parent");
    ASSERT_EQ(parent.size(), 1u);
    EXPECT_NE(parent[0], std::to_string(getpid()));
}

TEST_F(ProcessLinuxTest, ManyStartsLeaveNoZombieAndNoDescriptor)
{
    const int descriptorsBefore = testsupport::openDescriptors();
    const std::u16string commandLine = probeLine({u"x"});
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(startLine(commandLine, u"")) << "start " << i;
    waitForRecord();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(testsupport::childProcesses('Z'), 0);
    EXPECT_EQ(testsupport::openDescriptors(), descriptorsBefore);
}

} // namespace
