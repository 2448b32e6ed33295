#pragma once

#include "platform/paths.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

// A fresh directory under the system's temporary directory, removed with its content when the
// object goes away.
class TempDir
{
public:
    TempDir()
    {
        std::random_device device;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        do {
            m_path = base / ("photoplugin-test-" + std::to_string(device()));
        } while (!std::filesystem::create_directory(m_path));
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::filesystem::path &path() const { return m_path; }

    // The full path of name in the directory, joined with the platform's separator.
    std::u16string file(std::u16string_view name) const
    {
        return m_path.u16string() + platform::kPathSeparator + std::u16string(name);
    }

    // Writes bytes to name (replacing it) and gives its full path.
    std::u16string write(std::u16string_view name, std::string_view bytes) const
    {
        const std::u16string path = file(name);
        std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    // Writes bytes to the file at relative (directories created as needed); gives its path.
    std::filesystem::path write(const std::string &relative, const std::string &bytes) const
    {
        const std::filesystem::path file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
        return file;
    }

private:
    std::filesystem::path m_path;
};
