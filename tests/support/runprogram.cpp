/*
 * Reads back the files that child programs write, as lines or as one string, in binary mode so
 * that no line end is converted on the way.
 */
#include "support/runprogram.h"

#include <fstream>
#include <iterator>

namespace testsupport {

std::vector<std::string> readLines(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // "a\r\n" gives "a"; one "\r" at most is dropped.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string outputOf(const ProgramRun &run)
{
    if (run.output.empty())
        return {};
    std::ifstream in(run.output, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace testsupport
