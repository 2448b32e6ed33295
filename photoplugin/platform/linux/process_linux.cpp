// Starting a detached process without copying the caller's address space.
//
// The caller clones an intermediate child that shares its memory (as vfork does) and runs on a
// stack inside the caller's own frame, which the caller does not touch until the intermediate
// is gone. The intermediate starts the real program with the C library's posix_spawn, which
// clones without copying memory as well and, in the new process before it execs, sets every
// signal action to its default, unblocks every signal, starts a session, closes the descriptors
// beyond 0, 1 and 2 and changes directory; a failure of any of these steps or of the exec comes
// back from posix_spawn. The intermediate then exits at once and the caller reaps it, so the
// program is re-parented and never becomes the caller's zombie. The cost does not grow with the
// caller's memory.
#include "platform/linux/process_linux.h"
#include "platform/process.h"

#include "formats/utf.h"

#include <limits.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

extern char **environ;

namespace platform::native {

namespace {

// Enough for posix_spawn and the clone it makes; the sanitizers' interceptors need more.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kIntermediateStack = 64 * 1024;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr std::size_t kIntermediateStack = 64 * 1024;
#else
constexpr std::size_t kIntermediateStack = 16 * 1024;
#endif
#else
constexpr std::size_t kIntermediateStack = 16 * 1024;
#endif

// What the intermediate needs, all of it prepared by the caller: the intermediate allocates
// nothing.
struct SpawnContext
{
    const char *program = nullptr;
    char *const *argv = nullptr;
    const posix_spawn_file_actions_t *actions = nullptr;
    const posix_spawnattr_t *attributes = nullptr;
    int error = 0; // read by the caller only after the intermediate is gone
};

#if defined(__clang__) || defined(__GNUC__)
#define PHOTOPLUGIN_NO_SANITIZE __attribute__((no_sanitize("address", "undefined")))
#else
#define PHOTOPLUGIN_NO_SANITIZE
#endif

PHOTOPLUGIN_NO_SANITIZE int runIntermediate(void *argument)
{
    auto *context = static_cast<SpawnContext *>(argument);
    pid_t child = 0;
    // posix_spawn returns once the program runs or has failed to (its child shares this
    // memory and reports the error of the failed step).
    context->error = posix_spawn(&child, context->program, context->actions, context->attributes,
                                 context->argv, environ);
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

// The new process's attributes: default signal actions, no blocked signal, a session of its
// own; and its file actions: descriptors from 3 closed, the working directory changed.
class SpawnSetup
{
public:
    explicit SpawnSetup(const std::string &workingDirectory)
    {
        m_valid = posix_spawnattr_init(&m_attributes) == 0;
        if (!m_valid)
            return;
        m_actionsValid = posix_spawn_file_actions_init(&m_actions) == 0;
        sigset_t all;
        sigset_t none;
        sigfillset(&all);
        sigemptyset(&none);
        m_valid =
            m_actionsValid && posix_spawnattr_setsigdefault(&m_attributes, &all) == 0 &&
            posix_spawnattr_setsigmask(&m_attributes, &none) == 0 &&
            posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK |
                                                        POSIX_SPAWN_SETSID) == 0 &&
            posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0 &&
            (workingDirectory.empty() ||
             posix_spawn_file_actions_addchdir_np(&m_actions, workingDirectory.c_str()) == 0);
    }
    ~SpawnSetup()
    {
        if (m_actionsValid)
            posix_spawn_file_actions_destroy(&m_actions);
        posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    bool isValid() const { return m_valid; }
    const posix_spawnattr_t *attributes() const { return &m_attributes; }
    const posix_spawn_file_actions_t *actions() const { return &m_actions; }

private:
    posix_spawnattr_t m_attributes;
    posix_spawn_file_actions_t m_actions;
    bool m_valid = false;
    bool m_actionsValid = false;
};

} // namespace

bool startProcess(const std::u16string &commandLine, const std::vector<std::u16string> &arguments,
                  const std::u16string &workingDirectory)
{
    if (commandLine.size() >= kMaxCommandLine)
        return false;
    std::vector<std::string> utf8;
    utf8.reserve(arguments.size());
    for (const std::u16string &argument : arguments)
        utf8.push_back(utf16ToUtf8(argument));
    return startProcessFromArguments(std::move(utf8), utf16ToUtf8(workingDirectory));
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

    std::vector<char *> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::string program = absoluteProgram(arguments.front());
    const SpawnSetup setup(workingDirectory);
    if (!setup.isValid())
        return false;

    SpawnContext context;
    context.program = program.c_str();
    context.argv = argv.data();
    context.actions = setup.actions();
    context.attributes = setup.attributes();

    // The intermediate's stack: this frame's memory, which nothing touches while the
    // intermediate runs (the caller waits in clone, CLONE_VFORK, with every signal blocked).
    alignas(64) unsigned char stack[kIntermediateStack];
    // No signal handler may run in a child that shares our memory.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    const pid_t intermediate =
        clone(runIntermediate, stack + sizeof stack, CLONE_VM | CLONE_VFORK | SIGCHLD, &context);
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
    if (context.error != 0) {
        errno = context.error;
        return false;
    }
    return true;
}

} // namespace platform::native
