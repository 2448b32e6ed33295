#pragma once

#include "support/runprogram.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <string>
#include <utility>
#include <vector>

// A program run to its end, as the module tests read it: the exit status (-1 when it did not
// end normally) and what it wrote to standard output and standard error, as bytes.
struct HostRun
{
    int status = -1;
    QByteArray output;
};

// Runs argv (argv[0] is the program's path) through testsupport::runProgram, its output
// collected in outputFile, with env added to or replacing this process's environment.
inline HostRun runHost(const std::vector<std::string> &argv, const QString &outputFile,
                       const std::vector<std::pair<std::string, std::string>> &env = {})
{
    testsupport::ProgramRun run;
    if (!argv.empty()) {
        run.program = argv.front();
        run.arguments.assign(argv.begin() + 1, argv.end());
    }
    run.output = QFile::encodeName(outputFile).toStdString();
    run.environment = env;
    const testsupport::ProgramResult result = testsupport::runProgram(run);
    return {result.status, QByteArray::fromStdString(result.output)};
}
