#pragma once

// A suite installation for the benchmarks, made in a temporary directory and removed with the
// object:
//
//   Bench Suite/vrnlaunch.exe          the launcher: a program that exits at once
//   Bench Suite/office6/               the installation root
//       cfgs/oem.ini                   200 entries, every other one protected
//       cfgs/product.dat               200 protected entries
//       auth.dll                       a version resource
//   config/torvanel/Office.conf        the "InstallRoot" setting (user scope)
//   config/photoplugin/HKEY_CURRENT_USER.reg, system-config/photoplugin/HKEY_LOCAL_MACHINE.reg
//                                      the suite's registry keys, "InstallRoot" among them
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace bench {

// The kinds of question over the configuration files, by where the answer lies.
enum class ConfigEntry
{
    OemProtected, // a protected entry of cfgs/oem.ini: the first read finds it
    OemPlain,     // a plain entry of cfgs/oem.ini: the second read finds it
    ProductDat,   // a protected entry of cfgs/product.dat: the third read finds it
    Missing,      // in no file: all three reads, then the fallback's read and auth.dll
};

class BenchSuite
{
public:
    // Makes the installation; launcherProgram is copied as the launcher and authDll as the
    // root's "auth.dll". Protected entries use the build's key.
    BenchSuite(const QString &launcherProgram, const QString &authDll);

    // Whether every file was written.
    bool isValid() const { return m_valid; }

    QString base() const { return m_directory.path(); }
    QString root() const;
    QString launcher() const;
    QString configHome() const;
    QString systemConfig() const;

    // Points XDG_CONFIG_HOME and XDG_CONFIG_DIRS at the suite's settings and hives.
    void exportEnvironment() const;

    // The questions ("section/key") of one kind, 100 of each.
    static std::vector<std::u16string> questions(ConfigEntry kind);

    // The answer the configuration gives for questions(kind)[index]; empty for Missing.
    static std::u16string answer(ConfigEntry kind, int index);

private:
    bool writeConfiguration() const;
    bool writeSettings() const;
    bool writeHives() const;

    QTemporaryDir m_directory;
    bool m_valid = false;
};

} // namespace bench
