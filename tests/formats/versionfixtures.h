#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The PE files the build makes from fixtures/*.rc, by file name: "one.dll" (one translation),
// "one64.dll" (the same, 64-bit), "two.dll" (two translations), "app.exe" (an executable),
// "notranslation.dll", "languages.dll" (two languages) and "noversion.dll" (no version
// resource).
std::filesystem::path versionFixture(const std::string &name);

// The fixtures that hold a version resource.
const std::vector<std::string> &versionedFixtures();

// The bytes of a file; empty when it cannot be read.
std::vector<unsigned char> readBytes(const std::filesystem::path &path);

// The bytes of a PE file with the type field of the version node keyed key (the first with
// that key and its NUL) set to type; empty when there is no such node.
std::vector<unsigned char> withNodeType(std::vector<unsigned char> bytes, const std::u16string &key,
                                        std::uint16_t type);

// A directory of its own under the system's temporary directory, removed with its contents
// when the object goes.
class TemporaryDirectory
{
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory &) = delete;
    TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;

    const std::filesystem::path &path() const { return m_path; }

    // Writes bytes to a file called name in the directory and returns its path.
    std::filesystem::path write(const std::string &name,
                                const std::vector<unsigned char> &bytes) const;

private:
    std::filesystem::path m_path;
};
