/*
 * Splits a file read in binary mode, so "\r" is removed by hand; a file that cannot be opened
 * gives no lines.
 */
#include "runchild.h"

#include <fstream>

namespace testsupport {

std::vector<std::string> readLines(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

} // namespace testsupport
