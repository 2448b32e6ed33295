// Tokens of another user on Linux: whose HKEY_CURRENT_USER an impersonating thread opens, and
// who may open whose process. Needs root, to run processes as another user.
#include "platform/processtable.h"
#include "platform/registry.h"
#include "platform/token.h"

#include "regcases.h"
#include "scopedenv.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <thread>

namespace {

using namespace platform;

// Serves as both the user id and the group id of the child processes.
constexpr uid_t kOtherUser = 65534; // nobody

// A child process running as kOtherUser until the object is destroyed.
class OtherUsersProcess
{
public:
    OtherUsersProcess()
    {
        int ready[2];
        // Without a pipe nothing is forked: m_pid stays -1, running() is false and the destructor
        // has nothing to end.
        if (pipe(ready) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            // The group goes first, because after setuid the process is no longer root and may not
            // change its group. _exit leaves without running the exit handlers or flushing the
            // stdio buffers copied from the test process.
            if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0)
                _exit(1);
            const char byte = 1;
            // The byte tells the parent that the ids have changed. Without it a test could open
            // the process while it still belongs to root.
            if (write(ready[1], &byte, 1) != 1)
                _exit(1);
            // Keeps the process alive, so that there is something to open until the destructor
            // kills it.
            pause();
            _exit(0);
        }
        // The parent must drop its own write end before reading. If the child exits early, the
        // pipe then has no writer and read returns 0, which makes m_running false; otherwise read
        // would block for good.
        close(ready[1]);
        char byte = 0;
        m_running = m_pid > 0 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    ~OtherUsersProcess()
    {
        // The check matters: kill with a pid of -1 would signal every process the caller is
        // allowed to signal. waitpid then reaps the child, which would otherwise stay a zombie.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    bool running() const { return m_running; }
    std::uint32_t id() const { return static_cast<std::uint32_t>(m_pid); }

private:
    pid_t m_pid = -1;
    bool m_running = false;
};

// The bytes of Software\Torvanel\InstallRoot in the calling thread's HKEY_CURRENT_USER; empty
// when anything fails.
std::vector<std::uint8_t> currentUsersInstallRoot()
{
    RegistryHandle root = kNullRegistryHandle;
    if (native::openCurrentUserRegistry(kKeyRead, root) != formats::kErrorSuccess)
        return {};
    std::vector<std::uint8_t> buffer(520);
    // Goes in as the room in the buffer and comes back as the number of bytes read, to which the
    // buffer is cut below.
    std::uint32_t size = 520;
    std::uint32_t type = 0;
    RegistryHandle key = kNullRegistryHandle;
    // Errors are nonzero, so a failed open skips the query, and a failure of either sets size to 0
    // and gives an empty result.
    if (native::openRegistryKey(root, u"Software\\Torvanel", kKeyRead | kKeyWow64_32Key, key) ||
        native::queryRegistryValue(key, u"InstallRoot", buffer.data(), size, type))
        size = 0;
    native::closeRegistryKey(key);
    native::closeRegistryKey(root);
    buffer.resize(size);
    return buffer;
}

class OtherUser : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture's member has already tried to start its child by now. Without root that
        // child could not change its ids and running() would be false, so the skip has to come
        // before the assertion.
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root to run a process as another user";
        ASSERT_TRUE(m_other.running());
    }
    OtherUsersProcess m_other;
};

TEST_F(OtherUser, ImpersonationSwitchesCurrentUserForTheCallingThreadOnly)
{
    TempDir dir;
    dir.write("photoplugin/HKEY_CURRENT_USER.reg",
              regcases::version5("[HKEY_CURRENT_USER\\Software\\Torvanel]\n"
                                 "\"InstallRoot\"=\"E:\\\\Mine\"\n"));
    // Declared after dir, so the variable is restored before the directory it names is removed.
    const ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    const std::vector<std::uint8_t> mine = regcases::sz(u"E:\\Mine");
    // Shows that the value can be read before impersonation, so that the empty result later means
    // another hive and not a broken setup.
    ASSERT_EQ(currentUsersInstallRoot(), mine);

    Handle process = kNullHandle;
    ASSERT_EQ(
        native::openProcess(m_other.id(), kProcessQueryInformation | kSynchronize, false, process),
        formats::kErrorSuccess);
    Handle token = kNullHandle;
    ASSERT_EQ(native::openProcessToken(process, kTokenQuery | kTokenImpersonate, token),
              formats::kErrorSuccess);
    Handle own = kNullHandle;
    ASSERT_EQ(native::openCurrentProcessToken(kTokenRead, own), formats::kErrorSuccess);
    Sid theirs;
    Sid ours;
    ASSERT_EQ(native::tokenUser(token, theirs), formats::kErrorSuccess);
    ASSERT_EQ(native::tokenUser(own, ours), formats::kErrorSuccess);
    EXPECT_FALSE(native::equalSids(theirs, ours));

    ASSERT_EQ(native::impersonateLoggedOnUser(token), formats::kErrorSuccess);
    // Now the other user's hive (in their home, not ours): our value is not there.
    EXPECT_TRUE(currentUsersInstallRoot().empty());
    EXPECT_EQ(getuid(), 0u) << "credentials unchanged";
    std::vector<std::uint8_t> otherThread;
    // A new thread has no impersonation of its own and must still read our value. join() comes
    // before the comparison, so otherThread is complete when it is read.
    std::thread([&] { otherThread = currentUsersInstallRoot(); }).join();
    EXPECT_EQ(otherThread, mine);
    Handle thread = kNullHandle;
    ASSERT_EQ(native::openThreadToken(kTokenQuery, false, thread), formats::kErrorSuccess);
    Sid impersonated;
    EXPECT_EQ(native::tokenUser(thread, impersonated), formats::kErrorSuccess);
    EXPECT_TRUE(native::equalSids(impersonated, theirs));

    // From here the same thread must see our value again, which shows that the switch did not
    // outlast the impersonation.
    ASSERT_EQ(native::revertToSelf(), formats::kErrorSuccess);
    EXPECT_EQ(currentUsersInstallRoot(), mine);
    for (Handle handle : {thread, own, token, process})
        native::closeHandle(handle);
}

TEST_F(OtherUser, AnotherUsersProcessIsListedButNotOpened)
{
    // A process of the other user may not open ours (root's), and sees our command name in
    // the listing, as it may not read our executable's.
    const std::uint32_t parent = native::currentProcessId();
    std::string command;
    {
        std::ifstream comm("/proc/self/comm");
        std::getline(comm, command);
    }
    // Copies each char into one UTF-16 unit, which is right for an ASCII command name; getline has
    // already dropped the newline.
    const std::u16string expected(command.begin(), command.end());
    const pid_t child = fork();
    // The child is a copy of the test process, so a failed expectation in it would not reach the
    // parent's results. It reports through its exit code instead, and each step has its own
    // number.
    if (child == 0) {
        if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0)
            _exit(2);
        Handle process = kNullHandle;
        if (native::openProcess(parent, kProcessQueryInformation, false, process) !=
            formats::kErrorAccessDenied)
            _exit(3);
        std::vector<ProcessEntry> processes;
        if (native::listProcesses(processes) != formats::kErrorSuccess)
            _exit(4);
        // The first entry with the parent's id decides between 0 and 5; the loop runs out only
        // when the id is not listed, which gives 6.
        for (const ProcessEntry &entry : processes)
            if (entry.processId == parent)
                _exit(entry.exeFile == expected ? 0 : 5);
        _exit(6);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no setuid, 3: opened, 4: no list, 5: wrong name, "
                                         "6: not listed";
}

} // namespace
