/*
 * Supplies tests with the bytes of built PE files and with a scratch directory for altered copies.
 * Fixture paths start from the running program's own location, not from the working directory. A
 * test reads a fixture, may patch one field of it in memory, and writes the result to a directory
 * that lasts as long as its object.
 */
#include "versionfixtures.h"

#include "platform/moduleinfo.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <random>

std::filesystem::path versionFixture(const std::string &name)
{
    const std::filesystem::path program(platform::native::executablePath(32768));
    return (program.parent_path() / VERSION_FIXTURES_FROM_BIN / name).lexically_normal();
}

const std::vector<std::string> &versionedFixtures()
{
    static const std::vector<std::string> names = {"one.dll", "one64.dll",         "two.dll",
                                                   "app.exe", "notranslation.dll", "languages.dll"};
    return names;
}

std::vector<unsigned char> readBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

std::vector<unsigned char> withNodeType(std::vector<unsigned char> bytes, const std::u16string &key,
                                        std::uint16_t type)
{
    std::vector<unsigned char> pattern;
    // The key as little-endian UTF-16 with its NUL, so a longer key that only begins the same does
    // not match: "A" gives 41 00 00 00.
    for (const char16_t unit : key + u'\0') {
        pattern.push_back(static_cast<unsigned char>(unit & 0xFF));
        pattern.push_back(static_cast<unsigned char>(unit >> 8));
    }
    // The node's header (length, value length, type) lies right before its key.
    const auto found = std::search(bytes.begin(), bytes.end(), pattern.begin(), pattern.end());
    // With fewer than six bytes ahead there is no room for a node header, and found[-2] could
    // point before the buffer.
    if (found == bytes.end() || found - bytes.begin() < 6)
        return {};
    found[-2] = static_cast<unsigned char>(type & 0xFF);
    found[-1] = static_cast<unsigned char>(type >> 8);
    return bytes;
}

TemporaryDirectory::TemporaryDirectory()
{
    std::mt19937_64 random(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    // create_directory returns false when the directory already exists, and then another name is
    // drawn. Other failures throw.
    do {
        m_path = std::filesystem::temp_directory_path() /
                 ("photoplugin-version-" + std::to_string(random() % 1000000000));
    } while (!std::filesystem::create_directory(m_path));
}

TemporaryDirectory::~TemporaryDirectory()
{
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::filesystem::path TemporaryDirectory::write(const std::string &name,
                                                const std::vector<unsigned char> &bytes) const
{
    const std::filesystem::path file = m_path / name;
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return file;
}
