#pragma once

// What the fuzz targets share: a check that ends the run, the input's lines, and files in a
// folder of the fuzzing process.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzzsupport {

// Ends the run (a crash that the fuzzer reports with its input) when condition is false.
inline void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The text of input up to its first line feed, which is taken off input with it.
inline std::string_view takeLine(std::string_view &input)
{
    const std::size_t end = input.find('\n');
    const std::string_view line = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return line;
}

// A folder of this process in the system's temporary directory, made on first use and removed
// (when empty) at its end.
inline const std::string &scratchDirectory()
{
    static const std::string directory = [] {
        std::string name =
            (std::filesystem::temp_directory_path() / "photoplugin-fuzz-XXXXXX").string();
        check(mkdtemp(name.data()) != nullptr);
        return name;
    }();
    static const struct Remover
    {
        ~Remover() { rmdir(directory.c_str()); }
    } remover;
    return directory;
}

// Writes bytes to the file at path, replacing it.
inline void writeFile(const std::string &path, std::string_view bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    check(file != nullptr);
    check(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    check(std::fclose(file) == 0);
}

} // namespace fuzzsupport
