/*
 * Runs the program with fork and execv and takes its status from waitpid. The child writes
 * straight into the output file, which is read back only after it has ended, so there is no pipe
 * that could fill and block it.
 */
#include "support/runprogram.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace testsupport {

ProgramResult runProgram(const ProgramRun &run)
{
    std::vector<std::string> strings{run.program.string()};
    strings.insert(strings.end(), run.arguments.begin(), run.arguments.end());
    // These pointers lead into strings, which must not change until execv has used them.
    std::vector<char *> argv;
    for (std::string &text : strings)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    int file = -1;
    if (!run.output.empty()) {
        file = open(run.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (file < 0)
            return {};
    }
    // Everything the child needs is made before the fork: it only sets, redirects and runs.
    const pid_t child = fork();
    if (child == 0) {
        for (const auto &[name, value] : run.environment)
            setenv(name.c_str(), value.c_str(), 1);
        // dup2 leaves close-on-exec off on 1 and 2, while file itself closes at execv.
        if (file >= 0 && (dup2(file, 1) < 0 || dup2(file, 2) < 0))
            _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (file >= 0)
        close(file);
    ProgramResult result;
    if (child < 0)
        return result;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = outputOf(run);
    return result;
}

} // namespace testsupport
