// The Linux backend's own promises: no descriptor beyond 0 to 2 reaches the program, and the
// started programs never become the caller's zombies.
#include "process_support.h"
#include "support/processcensus.h"

#include "platform/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

class ProcessLinuxTest : public processtest::ProbeTest
{
};

TEST_F(ProcessLinuxTest, PassesNoDescriptorBeyondTheStandardOnes)
{
    const int inheritable = open("/dev/null", O_RDONLY); // without O_CLOEXEC on purpose
    ASSERT_GE(inheritable, 0);
    ASSERT_TRUE(platform::native::startProcess(probeLine({}), u""));
    const std::vector<std::string> record = waitForRecord();
    close(inheritable);
    ASSERT_FALSE(record.empty());
    for (const std::string &fd : processtest::valuesOf(record, "fd"))
        EXPECT_LE(std::atoi(fd.c_str()), 2) << "inherited descriptor " << fd;
}

TEST_F(ProcessLinuxTest, ManyStartsLeaveNoZombieAndNoDescriptor)
{
    const int descriptorsBefore = testsupport::openDescriptors();
    const std::u16string commandLine = probeLine({u"x"});
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(platform::native::startProcess(commandLine, u"")) << "start " << i;
    waitForRecord();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(testsupport::childProcesses('Z'), 0);
    EXPECT_EQ(testsupport::openDescriptors(), descriptorsBefore);
}

} // namespace
