// The Linux process table against /proc read the plain way, one process at a time.
#include "platform/processtable.h"

#include "tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char **environ;

namespace {

using namespace platform;

// A process's name read the plain way: its command name; empty when the process is gone.
std::u16string plainName(std::uint32_t pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return std::filesystem::path(name).u16string();
}

// The name the kernel gives a process started from fileName: its first 15 bytes.
std::u16string commandNameOf(const char *fileName)
{
    return std::filesystem::path(std::string(fileName).substr(0, 15)).u16string();
}

// Sleeping children started from copies of the system's sleep program under the given names;
// removeFile deletes the copy once the child runs. Ended with the object.
class Sleepers
{
public:
    struct Child
    {
        const char *fileName;
        bool removeFile;
    };

    Sleepers(const TempDir &directory, const std::vector<Child> &children)
    {
        for (const Child &child : children) {
            const std::filesystem::path copy = directory.path() / child.fileName;
            std::filesystem::copy_file("/bin/sleep", copy);
            std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
            const std::string program = copy.string();
            char *const argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>("60"),
                                  nullptr};
            pid_t pid = -1;
            EXPECT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ), 0);
            m_children.push_back(pid);
            // Started once it runs the copy rather than this program.
            for (int wait = 0;
                 wait < 5000 && plainName(std::uint32_t(pid)) != commandNameOf(child.fileName);
                 ++wait)
                usleep(1000);
            if (child.removeFile)
                std::filesystem::remove(copy);
        }
    }
    ~Sleepers()
    {
        for (const pid_t child : m_children)
            kill(child, SIGKILL);
        for (const pid_t child : m_children)
            waitpid(child, nullptr, 0);
    }
    Sleepers(const Sleepers &) = delete;
    Sleepers &operator=(const Sleepers &) = delete;

    const std::vector<pid_t> &ids() const { return m_children; }

private:
    std::vector<pid_t> m_children;
};

TEST(ProcessTableLinux, ListGivesTheNamesOfReadingEachProcess)
{
    const TempDir directory;
    const std::vector<Sleepers::Child> cases = {
        {"a-name-longer-than-a-command-name", false},
        {"EXPLORER.EXE", false},
        {"removed-while-running", true},
    };
    const Sleepers sleepers(directory, cases);

    std::vector<ProcessEntry> processes;
    ASSERT_EQ(native::listProcesses(processes), formats::kErrorSuccess);
    std::map<std::uint32_t, std::u16string> listed;
    for (std::size_t i = 0; i < processes.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(processes[i - 1].processId, processes[i].processId);
        }
        listed[processes[i].processId] = processes[i].exeFile;
    }

    // The children, this process and the first process keep their names meanwhile; others may
    // not.
    std::vector<std::uint32_t> stable = {native::currentProcessId()};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto id = std::uint32_t(sleepers.ids()[i]);
        stable.push_back(id);
        EXPECT_EQ(listed[id], commandNameOf(cases[i].fileName));
    }
    if (listed.count(1))
        stable.push_back(1);
    for (const std::uint32_t id : stable) {
        ASSERT_EQ(listed.count(id), 1u) << id;
        EXPECT_EQ(listed[id], plainName(id)) << id;
    }
}

// A Windows program under wine runs wine's loader as its executable and names itself after the
// program: the list names it so, as the shell search needs to find a desktop's explorer.exe.
TEST(ProcessTableLinux, ProcessThatRenamedItselfIsListedByItsNewName)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        const bool renamed = prctl(PR_SET_NAME, "explorer.exe", 0, 0, 0) == 0;
        if (write(ready[1], renamed ? "y" : "n", 1) != 1 || !renamed)
            _exit(1);
        pause();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    close(ready[1]);
    char renamed = 0;
    const bool told = read(ready[0], &renamed, 1) == 1;
    close(ready[0]);

    std::vector<ProcessEntry> processes;
    const formats::Win32Error error = native::listProcesses(processes);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(told && renamed == 'y');
    ASSERT_EQ(error, formats::kErrorSuccess);
    std::u16string name = u"(not listed)";
    for (const ProcessEntry &entry : processes)
        if (entry.processId == std::uint32_t(child))
            name = entry.exeFile;
    EXPECT_EQ(name, u"explorer.exe");
}

} // namespace
