#pragma once

// What the fuzz targets share: a check that ends the run, the input's lines, and files in a
// folder of the fuzzing process.

#include "formats/utf.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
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

// A profile read described by a fuzz input: one byte choosing the buffer size (0xFF: 2048
// units), the section name (UTF-8) up to a line feed, the key name up to the next one, then the
// file's bytes. False for an empty input.
struct ProfileRead
{
    std::size_t capacity = 0;
    std::u16string section;
    std::u16string key;
    std::string_view file;
};

inline bool takeProfileRead(const std::uint8_t *data, std::size_t size, ProfileRead &read)
{
    if (size == 0)
        return false;
    read.capacity = data[0] == 0xFF ? 2048 : data[0];
    read.file = std::string_view(reinterpret_cast<const char *>(data + 1), size - 1);
    read.section = formats::utf8ToUtf16(takeLine(read.file));
    read.key = formats::utf8ToUtf16(takeLine(read.file));
    return true;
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
