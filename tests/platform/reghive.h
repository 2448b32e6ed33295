#pragma once

// Puts a .reg hive where the platform's registry reads it, for one test. Linux: the file in a
// temporary directory, with XDG_CONFIG_DIRS and XDG_CONFIG_HOME pointed there. Windows: the keys
// of the parsed file written into the real registry (64-bit view, so Wow6432Node is explicit)
// below a unique key (see relocate in reghive.cpp), and removed again afterwards.

#include <string>

#ifdef _WIN32
#include "formats/regtree.h"
#else
#include "tempdir.h"
#include <optional>
#endif

// True when the test runs under wine rather than on Windows (never on Linux).
bool runningUnderWine();

class RegHive
{
public:
    // Installs file as the HKEY_LOCAL_MACHINE hive (machine) or the HKEY_CURRENT_USER one.
    RegHive(const std::string &file, bool machine);
    ~RegHive();
    RegHive(const RegHive &) = delete;
    RegHive &operator=(const RegHive &) = delete;

    // False (with the reason) when the hive could not be installed.
    bool ready() const { return m_error.empty(); }
    const std::string &error() const { return m_error; }

    // A key path of the file (below Software) as the test must open it here.
    std::u16string locate(const std::u16string &path) const;
    // A path relative to Software (or Software\Wow6432Node) of HKEY_LOCAL_MACHINE as the test
    // must open it here.
    std::u16string below(const std::u16string &path) const;

private:
    std::string m_error;
#ifdef _WIN32
    bool m_machine;
    std::u16string m_unique;
#else
    TempDir m_directory;
    std::optional<std::string> m_savedDirs;
    std::optional<std::string> m_savedHome;
#endif
};
