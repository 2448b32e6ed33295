#pragma once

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
