// The Linux process table against /proc read the plain way, one process at a time.
#include "platform/processtable.h"

#include "tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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

// A process's name read the plain way: the file name of "/proc/PID/exe" (without the mark of
// a deleted file), else its command name; empty when the process is gone.
std::u16string plainName(std::uint32_t pid)
{
    const std::string base = "/proc/" + std::to_string(pid);
    char target[PATH_MAX];
    const ssize_t length = readlink((base + "/exe").c_str(), target, sizeof target - 1);
    std::string name;
    if (length > 0) {
        name.assign(target, std::size_t(length));
        const std::string deleted = " (deleted)";
        if (name.size() > deleted.size() &&
            name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0)
            name.resize(name.size() - deleted.size());
        name = name.substr(name.rfind('/') + 1);
    } else {
        std::ifstream comm(base + "/comm");
        std::getline(comm, name);
    }
    return std::filesystem::path(name).u16string();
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
            // Started once its executable is the copy rather than this program.
            for (int wait = 0;
                 wait < 5000 && plainName(std::uint32_t(pid)) != copy.filename().u16string();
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
    ASSERT_EQ(native::listProcesses(processes), kErrorSuccess);
    std::map<std::uint32_t, std::u16string> listed;
    for (std::size_t i = 0; i < processes.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(processes[i - 1].processId, processes[i].processId);
        }
        listed[processes[i].processId] = processes[i].exeFile;
    }

    // The children, this process and the first process (named by its command name where its
    // executable cannot be read) keep their names meanwhile; others may not.
    std::vector<std::uint32_t> stable = {native::currentProcessId()};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto id = std::uint32_t(sleepers.ids()[i]);
        stable.push_back(id);
        EXPECT_EQ(listed[id], std::filesystem::path(cases[i].fileName).u16string());
    }
    if (listed.count(1))
        stable.push_back(1);
    for (const std::uint32_t id : stable) {
        ASSERT_EQ(listed.count(id), 1u) << id;
        EXPECT_EQ(listed[id], plainName(id)) << id;
    }
}

} // namespace
