#include "platform/cmdline.h"
#include "platform/process.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

class ProcessTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/photoplugin-process-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        m_directory = pattern;
        m_record = m_directory + "/record";
        setenv("PROBE_RECORD", m_record.c_str(), 1);
    }
    void TearDown() override { std::system(("rm -rf '" + m_directory + "'").c_str()); }

    // Waits for the probe's record and returns its lines.
    std::vector<std::string> waitForRecord()
    {
        for (int i = 0; i < 500 && access(m_record.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(m_record);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        unlink(m_record.c_str());
        return lines;
    }

    static std::u16string line(const std::vector<std::u16string> &arguments)
    {
        return *platform::joinCommandLine(arguments);
    }

    std::string m_directory;
    std::string m_record;
};

std::vector<std::string> linesWithPrefix(const std::vector<std::string> &lines, const char *prefix)
{
    std::vector<std::string> found;
    for (const std::string &entry : lines)
        if (entry.rfind(prefix, 0) == 0)
            found.push_back(entry.substr(std::string(prefix).size()));
    return found;
}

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

TEST_F(ProcessTest, PassesArgumentsAndDirectoryAndNoExtraDescriptors)
{
    const int inheritable = open("/dev/null", O_RDONLY); // without O_CLOEXEC on purpose
    ASSERT_GE(inheritable, 0);
    const std::u16string commandLine =
        line({platform::utf8ToUtf16(PROBE_PATH), u"Run", u"a b", u"q\"uote", u"",
              u"\u00e9t\u00e9\\"});
    ASSERT_TRUE(platform::native::startProcess(commandLine, platform::utf8ToUtf16(m_directory)));
    const std::vector<std::string> record = waitForRecord();
    close(inheritable);

    EXPECT_EQ(linesWithPrefix(record, "arg="),
              (std::vector<std::string>{PROBE_PATH, "Run", "a b", "q\"uote", "",
                                        "\xC3\xA9t\xC3\xA9\\"}));
    EXPECT_EQ(linesWithPrefix(record, "cwd="), std::vector<std::string>{m_directory});
    for (const std::string &fd : linesWithPrefix(record, "fd="))
        EXPECT_LE(std::atoi(fd.c_str()), 2) << "inherited descriptor " << fd;
}

TEST_F(ProcessTest, EmptyWorkingDirectoryMeansTheCallers)
{
    char own[4096];
    ASSERT_TRUE(getcwd(own, sizeof own));
    ASSERT_TRUE(platform::native::startProcess(line({platform::utf8ToUtf16(PROBE_PATH)}), u""));
    EXPECT_EQ(linesWithPrefix(waitForRecord(), "cwd="), std::vector<std::string>{own});
}

TEST_F(ProcessTest, ReportsFailuresToStart)
{
    const std::string plainFile = m_directory + "/not-executable";
    std::ofstream(plainFile) << "data";
    chmod(plainFile.c_str(), 0644);
    const std::u16string probe = platform::utf8ToUtf16(PROBE_PATH);

    EXPECT_FALSE(platform::native::startProcess(
        line({platform::utf8ToUtf16(m_directory + "/missing.exe"), u"Run"}), u""));
    EXPECT_FALSE(platform::native::startProcess(line({platform::utf8ToUtf16(plainFile)}), u""));
    EXPECT_FALSE(platform::native::startProcess(line({probe}),
                                                platform::utf8ToUtf16(m_directory + "/none")));
    EXPECT_FALSE(platform::native::startProcess(u"", u""));
    EXPECT_FALSE(platform::native::startProcess(u"\"\" Run", u""));
}

TEST_F(ProcessTest, ManyStartsLeaveNoZombieAndNoDescriptor)
{
    const int descriptorsBefore = countOpenDescriptors();
    const std::u16string commandLine = line({platform::utf8ToUtf16(PROBE_PATH), u"x"});
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(platform::native::startProcess(commandLine, u"")) << "start " << i;
    waitForRecord();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(countZombieChildren(), 0);
    EXPECT_EQ(countOpenDescriptors(), descriptorsBefore);
}

} // namespace
