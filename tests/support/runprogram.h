#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ProgramResult
{
    int status = -1;   // the exit status; -1 when the program did not exit normally
    QByteArray output; // standard output and standard error together
};

// Runs a program (argv[0] is its path) to its end, with the given variables added to or
// replacing this process's environment, its output collected in outputFile.
inline ProgramResult runProgram(const std::vector<std::string> &argv, const QString &outputFile,
                                const std::vector<std::pair<std::string, std::string>> &env = {})
{
    std::vector<char *> arguments;
    for (const std::string &argument : argv)
        arguments.push_back(const_cast<char *>(argument.c_str()));
    arguments.push_back(nullptr);
    const std::string output = QFile::encodeName(outputFile).toStdString();

    ProgramResult result;
    const pid_t child = fork();
    if (child == 0) {
        for (const auto &[name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        if (!freopen(output.c_str(), "w", stdout) || dup2(fileno(stdout), 2) < 0)
            _exit(126);
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QFile file(outputFile);
    if (file.open(QIODevice::ReadOnly))
        result.output = file.readAll();
    return result;
}

} // namespace testsupport
