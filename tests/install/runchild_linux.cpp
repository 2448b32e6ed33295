/*
 * Runs the program with fork and execv and turns its wait status into an exit status.
 */
#include "runchild.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace testsupport {

int runChild(const std::filesystem::path &program, const std::vector<std::string> &arguments,
             const std::filesystem::path &output)
{
    std::vector<std::string> strings{program.string()};
    strings.insert(strings.end(), arguments.begin(), arguments.end());
    std::vector<char *> argv;
    // The pointers lead into strings, which must not change until execv has run.
    for (std::string &text : strings)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        // The copies at 1 and 2 survive execv, the original descriptor does not. _exit skips the
        // parent's exit handlers and buffered output.
        if (dup2(file, 1) < 0 || dup2(file, 2) < 0)
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(file);
    if (child < 0)
        return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testsupport
