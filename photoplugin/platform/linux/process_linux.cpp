// Starting a detached process without copying the caller's address space.
//
// The caller clones an intermediate child that shares its memory (as vfork does), and the
// intermediate clones the real child the same way. The real child resets its signal state,
// closes inherited descriptors, changes directory and execs; a failure before or in exec is
// stored in memory shared with the caller. The intermediate then exits at once and the caller
// reaps it, so the real child is re-parented and never becomes the caller's zombie. The cost
// does not grow with the caller's memory.
//
// The two children run on stacks inside the caller's own frame: the caller waits in clone
// (CLONE_VFORK) with every signal blocked, so nothing else touches that memory while they run,
// and nothing is mapped or unmapped for them. (The C library's posix_spawn, which could do the
// real child's steps, maps a stack of its own for each call and unmaps it afterwards; unmapping
// memory that a child touched on another processor makes the kernel interrupt that processor,
// which made each start measurably slower.)
#include "platform/linux/process_linux.h"
#include "platform/process.h"

#include "formats/utf.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sched.h>
#include <signal.h>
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

// Each child's stack: ample for the few calls they make; the sanitizers' interceptors of those
// calls need more.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kStackSize = 64 * 1024;
#else
constexpr std::size_t kStackSize = 16 * 1024;
#endif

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
    for (int signal = 1; signal < NSIG; ++signal) {
        // These two keep their default action whatever is asked.
        if (signal != SIGKILL && signal != SIGSTOP)
            sigaction(signal, &defaults, nullptr);
    }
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

bool startProcess(const std::u16string &commandLine, const std::vector<std::u16string> &arguments,
                  const std::u16string &workingDirectory)
{
    if (commandLine.size() >= kMaxCommandLine)
        return false;
    std::vector<std::string> utf8;
    utf8.reserve(arguments.size());
    for (const std::u16string &argument : arguments)
        utf8.push_back(formats::utf16ToUtf8(argument));
    return startProcessFromArguments(std::move(utf8), formats::utf16ToUtf8(workingDirectory));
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
    // The intermediate's stack above the real child's; both grow down.
    alignas(64) unsigned char stacks[2 * kStackSize];

    SpawnContext context;
    context.program = program.c_str();
    context.argv = argv.data();
    context.envp = environ;
    context.workingDirectory = workingDirectory.empty() ? nullptr : workingDirectory.c_str();
    context.childStack = stacks + kStackSize;

    // No signal handler may run in a child that shares our memory.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t intermediate =
        clone(runIntermediate, stacks + sizeof stacks, CLONE_VM | CLONE_VFORK | SIGCHLD, &context);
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
