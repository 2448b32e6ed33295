// Starting a detached process without copying the caller's address space.
//
// The caller clones an intermediate child that shares its memory (as vfork does), and the
// intermediate clones the real child the same way. The real child resets its signal state,
// closes inherited descriptors, changes directory and execs; a failure before or in exec is
// stored in memory shared with the caller. The intermediate then exits at once and the caller
// reaps it, so the real child is re-parented and never becomes the caller's zombie. The cost
// does not grow with the caller's memory.
#include "platform/linux/process_linux.h"
#include "platform/process.h"

#include "formats/cmdline.h"
#include "formats/utf.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

extern char **environ;

namespace platform::native {

namespace {

constexpr std::size_t kStackSize = 64 * 1024;

// The two children's stacks, kept from one call to the next: unmapping memory that the
// children touched on other processors makes the kernel interrupt those processors, which costs
// as much as a good part of the start itself. A call made while another one is running maps
// stacks of its own.
alignas(64) unsigned char g_keptStacks[2 * kStackSize];
std::atomic_flag g_keptStacksBusy = ATOMIC_FLAG_INIT;

class ChildStacks
{
public:
    ChildStacks()
    {
        if (!g_keptStacksBusy.test_and_set(std::memory_order_acquire)) {
            m_base = g_keptStacks;
            return;
        }
        void *mapped = mmap(nullptr, 2 * kStackSize, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (mapped != MAP_FAILED)
            m_base = static_cast<unsigned char *>(mapped);
    }
    ~ChildStacks()
    {
        if (m_base == g_keptStacks)
            g_keptStacksBusy.clear(std::memory_order_release);
        else if (m_base)
            munmap(m_base, 2 * kStackSize);
    }
    ChildStacks(const ChildStacks &) = delete;
    ChildStacks &operator=(const ChildStacks &) = delete;

    bool isValid() const { return m_base != nullptr; }
    // The tops of the two stacks (they grow down).
    unsigned char *childTop() const { return m_base + kStackSize; }
    unsigned char *intermediateTop() const { return m_base + 2 * kStackSize; }

private:
    unsigned char *m_base = nullptr;
};

struct SpawnContext
{
    const char *program = nullptr;
    char *const *argv = nullptr;
    char *const *envp = nullptr;
    const char *workingDirectory = nullptr;
    unsigned char *childStack = nullptr; // top of the real child's stack
    std::atomic<int> error{0};
};

#if defined(__clang__) || defined(__GNUC__)
#define PHOTOPLUGIN_NO_SANITIZE __attribute__((no_sanitize("address", "undefined")))
#else
#define PHOTOPLUGIN_NO_SANITIZE
#endif

PHOTOPLUGIN_NO_SANITIZE void closeInheritedDescriptors()
{
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3u, ~0u, 0u) == 0)
        return;
#endif
    // Older kernels: walk the descriptor directory with a stack buffer (no allocation here).
    const int directory = open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return;
    alignas(8) char buffer[4096];
    for (;;) {
        const long read = syscall(SYS_getdents64, directory, buffer, sizeof buffer);
        if (read <= 0)
            break;
        for (long offset = 0; offset < read;) {
            const auto *entry = reinterpret_cast<const struct dirent64 *>(buffer + offset);
            int fd = 0;
            bool number = entry->d_name[0] != '\0';
            for (const char *c = entry->d_name; *c; ++c) {
                if (*c < '0' || *c > '9') {
                    number = false;
                    break;
                }
                fd = fd * 10 + (*c - '0');
            }
            if (number && fd > 2 && fd != directory)
                close(fd);
            offset += entry->d_reclen;
        }
    }
    close(directory);
}

PHOTOPLUGIN_NO_SANITIZE int runChild(void *argument)
{
    auto *context = static_cast<SpawnContext *>(argument);
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal)
        sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    setsid();
    closeInheritedDescriptors();
    if (context->workingDirectory && chdir(context->workingDirectory) != 0) {
        context->error.store(errno ? errno : EINVAL);
        _exit(127);
    }
    execve(context->program, context->argv, context->envp);
    context->error.store(errno ? errno : ENOEXEC);
    _exit(127);
}

PHOTOPLUGIN_NO_SANITIZE int runIntermediate(void *argument)
{
    auto *context = static_cast<SpawnContext *>(argument);
    // CLONE_VFORK: this returns once the child has exec'd or exited.
    if (clone(runChild, context->childStack, CLONE_VM | CLONE_VFORK | SIGCHLD, context) < 0)
        context->error.store(errno ? errno : EAGAIN);
    return 0;
}

std::string absoluteProgram(const std::string &program)
{
    if (program.empty() || program.front() == '/')
        return program;
    char directory[PATH_MAX];
    if (!getcwd(directory, sizeof directory))
        return program;
    return std::string(directory) + '/' + program;
}

} // namespace

bool startProcess(const std::u16string &commandLine, const std::u16string &workingDirectory)
{
    if (commandLine.size() >= kMaxCommandLine)
        return false;
    // The splitter, like the Windows one, would end the line at a NUL.
    if (commandLine.find(u'\0') != std::u16string::npos)
        return false;
    std::vector<std::string> arguments;
    for (const std::u16string &argument : splitWindowsCommandLine(commandLine))
        arguments.push_back(utf16ToUtf8(argument));
    return startProcessFromArguments(std::move(arguments), utf16ToUtf8(workingDirectory));
}

bool startProcessFromArguments(std::vector<std::string> arguments,
                               const std::string &workingDirectory)
{
    if (arguments.empty() || arguments.front().empty())
        return false;
    // execve would end an argument at a NUL, so it would not arrive as given.
    for (const std::string &argument : arguments) {
        if (argument.find('\0') != std::string::npos)
            return false;
    }

    // Everything the children use is prepared here: they must not allocate.
    std::vector<char *> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string program = absoluteProgram(arguments.front());
    const ChildStacks stacks;
    if (!stacks.isValid())
        return false;

    SpawnContext context;
    context.program = program.c_str();
    context.argv = argv.data();
    context.envp = environ;
    context.workingDirectory = workingDirectory.empty() ? nullptr : workingDirectory.c_str();
    context.childStack = stacks.childTop();

    // No signal handler may run in a child that shares our memory.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t intermediate = clone(runIntermediate, stacks.intermediateTop(),
                                     CLONE_VM | CLONE_VFORK | SIGCHLD, &context);
    const int cloneError = errno;
    if (intermediate > 0) {
        while (waitpid(intermediate, nullptr, __WALL) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);

    if (intermediate < 0) {
        errno = cloneError;
        return false;
    }
    return context.error.load() == 0;
}

} // namespace platform::native
