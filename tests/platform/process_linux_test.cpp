// The Linux backend's own promises: no descriptor beyond 0 to 2 reaches the program, and the
// started programs never become the caller's zombies.
#include "process_support.h"

#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

class ProcessLinuxTest : public processtest::ProbeTest
{
};

int countZombieChildren()
{
    int zombies = 0;
    DIR *proc = opendir("/proc");
    while (const dirent *entry = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text;
        if (!std::getline(stat, text))
            continue;
        const std::size_t close = text.rfind(')');
        std::istringstream fields(text.substr(close + 2));
        char state = 0;
        int parent = 0;
        fields >> state >> parent;
        zombies += state == 'Z' && parent == getpid();
    }
    closedir(proc);
    return zombies;
}

int countOpenDescriptors()
{
    int count = 0;
    DIR *fds = opendir("/proc/self/fd");
    while (readdir(fds))
        ++count;
    closedir(fds);
    return count;
}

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
    const int descriptorsBefore = countOpenDescriptors();
    const std::u16string commandLine = probeLine({u"x"});
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(platform::native::startProcess(commandLine, u"")) << "start " << i;
    waitForRecord();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(countZombieChildren(), 0);
    EXPECT_EQ(countOpenDescriptors(), descriptorsBefore);
}

} // namespace
