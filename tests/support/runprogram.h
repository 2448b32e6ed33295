#pragma once

// Runs a program to its end for a test: the one way the tests start a child process and wait
// for it. Qt-free, for every test program of both systems (runprogram_linux.cpp,
// runprogram_win.cpp).

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ProgramRun
{
    std::filesystem::path program;
    std::vector<std::string> arguments; // UTF-8, each passed as one argument after the program
    // Receives standard output and standard error together (made anew); when empty the program
    // writes to this process's.
    std::filesystem::path output;
    // Set for the program only, added to or replacing variables of this process's environment.
    std::vector<std::pair<std::string, std::string>> environment;
};

struct ProgramResult
{
    int status = -1;    // the exit status; -1 when it could not start or did not end normally
    std::string output; // what it wrote to run.output, when one was named
};

// Starts the program as a careless host would, so that it inherits every descriptor without
// close-on-exec (Linux) or every inheritable handle (Windows), and waits for its end; on Windows
// at most a minute, after which the status is -1.
ProgramResult runProgram(const ProgramRun &run);

// The lines of a file, without their line ends ("\n" or "\r\n").
std::vector<std::string> readLines(const std::filesystem::path &file);

// What run.output holds once the program ended; empty when none was named.
std::string outputOf(const ProgramRun &run);

} // namespace testsupport
