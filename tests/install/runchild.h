#pragma once

// Runs a program to its end for a test, its standard output written to a file.

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// Runs program with arguments (each passed as one argument) and the test's environment,
// standard output and standard error going to output; gives its exit status, or -1 when it
// could not be started or did not end normally within a minute.
int runChild(const std::filesystem::path &program, const std::vector<std::string> &arguments,
             const std::filesystem::path &output);

// The lines of a file, without their line ends ("\n" or "\r\n").
std::vector<std::string> readLines(const std::filesystem::path &file);

} // namespace testsupport
