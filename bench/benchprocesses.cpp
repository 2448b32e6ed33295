/*
 * Starts child processes, keeps a crowd of sleepers running while an object lives, and moves the
 * calling process into or out of a login session through /proc/self. OtherProcesses caps its count
 * with processesLeft(), which sets the user's limit against runningProcesses(), then starts each
 * sleeper through startProcess() and keeps its id for the destructor. setLoginSession() writes the
 * login uid and judges the outcome by what ownSession() reads back.
 */
#include "benchprocesses.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

extern char **environ;

namespace bench {

namespace {

// The all-ones 32-bit value the kernel gives as session id outside a login session; written to
// loginuid, it clears the login user.
constexpr unsigned long kUnsetSession = 4294967295UL;

unsigned long ownSession()
{
    std::ifstream file("/proc/self/sessionid");
    unsigned long session = kUnsetSession;
    file >> session;
    return session;
}

// How many more processes this user may start, as far as the limit tells.
long processesLeft()
{
    rlimit limit = {};
    // Without a usable limit this gives 4000; three quarters of that is above kMaximum, so it
    // never decides the count.
    if (getrlimit(RLIMIT_NPROC, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return OtherProcesses::kMaximum * 4L;
    return long(limit.rlim_cur) - runningProcesses();
}

} // namespace

pid_t startProcess(const std::string &program, const std::vector<std::string> &arguments,
                   int output)
{
    std::vector<char *> argv = {const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    pid_t child = -1;
    // posix_spawn returns its error number, and child is unspecified after a failure, hence the
    // reset.
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

int runningProcesses()
{
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        entry.toInt(&number);
        count += number ? 1 : 0;
    }
    return count;
}

OtherProcesses::OtherProcesses(const QString &program, const QString &directory, int count)
{
    const QString shell = directory + QStringLiteral("/explorer.exe");
    const QString sleeper = directory + QStringLiteral("/sleeper");
    // QFile::copy does not overwrite, so a second object in the same directory starts nothing and
    // its count() is 0.
    if (!QFile::copy(program, shell) || !QFile::copy(program, sleeper))
        return;
    // With 500 asked for and 400 processes left this gives 300; a negative remainder starts none.
    count = int(std::min<long>({long(count), long(kMaximum), processesLeft() * 3 / 4}));
    for (int i = 0; i < count; ++i) {
        const pid_t child = startProcess(QFile::encodeName(i == 0 ? shell : sleeper).toStdString(),
                                         {"--sleep"}, -1);
        if (child <= 0)
            break;
        m_children.push_back(child);
    }
}

OtherProcesses::~OtherProcesses()
{
    // Every child is signalled before the first wait, so they end side by side; waiting then reaps
    // them.
    for (const pid_t child : m_children)
        kill(child, SIGKILL);
    for (const pid_t child : m_children)
        waitpid(child, nullptr, 0);
}

bool setLoginSession(bool wanted, std::string &why)
{
    const bool inSession = ownSession() != kUnsetSession;
    if (!wanted && !inSession)
        return true;
    const std::string user = wanted ? std::to_string(getuid()) : std::to_string(kUnsetSession);
    const int file = open("/proc/self/loginuid", O_WRONLY | O_CLOEXEC);
    const bool written = file >= 0 && write(file, user.data(), user.size()) == ssize_t(user.size());
    // Saved before close(), which may change errno.
    const int error = errno;
    if (file >= 0)
        close(file);
    if (!written && wanted && inSession)
        return true; // the session this process was started in
    if (!written) {
        why = std::string("writing /proc/self/loginuid: ") + std::strerror(error) +
              (wanted ? "" : " (leaving a login session takes root)");
        return false;
    }
    // An accepted write is not enough: the session id must show the wanted state too.
    if ((ownSession() != kUnsetSession) != wanted) {
        why = "the kernel keeps no login sessions";
        return false;
    }
    return true;
}

} // namespace bench
