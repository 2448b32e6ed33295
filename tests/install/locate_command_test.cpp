// photoplugin-tool locate over .reg hive files in a temporary directory: HKEY_CURRENT_USER from
// XDG_CONFIG_HOME, HKEY_LOCAL_MACHINE from the first directory of XDG_CONFIG_DIRS, both only
// files a user can write. The tool runs where it was built, so without the marker beside it the
// root is either a registry value or the tool's directory.
#include "support/runprogram.h"

#include "platform/regcases.h"
#include "platform/scopedenv.h"
#include "platform/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Stands in for a root that is known only when the test runs. PrintsRootAndEdition compares a
// row's root with this text and puts the real directory in its place.
constexpr const char *kExecutableDirectory = "(the tool's directory)";

// The order of these constants matters: kMachineValue and kCases are built from them at start-up,
// and initialization in one source file follows the order of definition.
const std::string kUserSuite = "[HKEY_CURRENT_USER\\Software\\Torvanel\\Office\\6.0\\Common]\n";
// Wow6432Node makes this the key of the 32-bit view. Machine64BitViewIsNotSeen leaves that part
// out, and its value must then not be found.
const std::string kMachineSuite =
    "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel\\Office\\6.0\\Common]\n";
const std::string kMachineValue = kMachineSuite + "\"InstallRoot\"=\"/srv/machine\"\n";

struct CommandCase
{
    const char *name;
    std::string user;    // the HKEY_CURRENT_USER file; empty: none
    std::string machine; // the HKEY_LOCAL_MACHINE file; empty: none
    // Expected text after "root=": the registry value with "/office6" appended, or
    // kExecutableDirectory.
    std::string root;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing row is shown by its
// name and not as a dump of bytes.
void PrintTo(const CommandCase &c, std::ostream *out)
{
    *out << c.name;
}

std::string version5(const std::string &body)
{
    return regcases::version5(body);
}

// An empty string counts as a value and gives "/office6", while a DWORD, an over-long string or an
// unreadable hive makes the search go on to the machine. The length limit is 260 UTF-16 units with
// the terminating NUL: 259 letters fit, 260 do not. The value is joined as it stands, so
// "/srv/suite/" gives "/srv/suite//office6".
const std::vector<CommandCase> kCases = {
    {"NoHives", "", "", kExecutableDirectory},
    {"UserHive", version5(kUserSuite + "\"InstallRoot\"=\"/srv/Suite \xC3\xA9\"\n"), "",
     "/srv/Suite \xC3\xA9/office6"},
    {"UserBeforeMachine", version5(kUserSuite + "\"InstallRoot\"=\"/srv/user\"\n"),
     version5(kMachineValue), "/srv/user/office6"},
    {"Machine32BitView", "", version5(kMachineValue), "/srv/machine/office6"},
    {"Machine64BitViewIsNotSeen", "",
     version5("[HKEY_LOCAL_MACHINE\\Software\\Torvanel\\Office\\6.0\\Common]\n"
              "\"InstallRoot\"=\"/srv/machine\"\n"),
     kExecutableDirectory},
    {"UserDwordCountsAsAbsent", version5(kUserSuite + "\"InstallRoot\"=dword:00000001\n"),
     version5(kMachineValue), "/srv/machine/office6"},
    {"ExpandableIsNotExpanded",
     version5(kUserSuite + regcases::expandable("InstallRoot", u"%ProgramFiles%\\Suite")), "",
     "%ProgramFiles%\\Suite/office6"},
    {"EmptyValue", version5(kUserSuite + "\"InstallRoot\"=\"\"\n"), "", "/office6"},
    {"LongestValueThatFits",
     version5(kUserSuite + "\"InstallRoot\"=\"" + std::string(259, 'x') + "\"\n"), "",
     std::string(259, 'x') + "/office6"},
    {"OverLongValueFallsToMachine",
     version5(kUserSuite + "\"InstallRoot\"=\"" + std::string(260, 'x') + "\"\n"),
     version5(kMachineValue), "/srv/machine/office6"},
    {"TrailingSeparatorIsDoubled", version5(kUserSuite + "\"InstallRoot\"=\"/srv/suite/\"\n"), "",
     "/srv/suite//office6"},
    {"Utf16UserHive",
     regcases::utf16File(u"Windows Registry Editor Version 5.00\r\n\r\n"
                         u"[HKEY_CURRENT_USER\\Software\\Torvanel\\Office\\6.0\\Common]\r\n"
                         u"\"InstallRoot\"=\"/srv/\u65e5\u672c\"\r\n"),
     "", "/srv/\xE6\x97\xA5\xE6\x9C\xAC/office6"},
    {"BrokenUserHiveFallsToMachine", "not a registry file\n", version5(kMachineValue),
     "/srv/machine/office6"},
    {"UninstallEntryIsNotRead", "",
     version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\"
              "Uninstall\\Torvanel Office]\n\"LocationRoot\"=\"/srv/uninstall\"\n"),
     kExecutableDirectory},
    {"PdfKeysAreNotTheSuites",
     version5("[HKEY_CURRENT_USER\\Software\\Torvanel\\PDF\\Common]\n"
              "\"InstallRoot\"=\"/srv/pdf\"\n"),
     "", kExecutableDirectory},
};

class LocateCommand : public testing::TestWithParam<CommandCase>
{
};

TEST_P(LocateCommand, PrintsRootAndEdition)
{
    const CommandCase &c = GetParam();
    TempDir directory;
    // An empty text writes no file at all, so these rows test a missing hive and not an empty one.
    if (!c.user.empty())
        directory.write("home/photoplugin/HKEY_CURRENT_USER.reg", c.user);
    if (!c.machine.empty())
        directory.write("system/photoplugin/HKEY_LOCAL_MACHINE.reg", c.machine);
    // Both variables must be set before the tool starts, because it finds its hives through them.
    // They point into the temporary directory to keep the hives of whoever runs the test out of
    // the result.
    const ScopedEnv home("XDG_CONFIG_HOME", (directory.path() / "home").string());
    // The second entry makes this a real list, so a tool that took the whole text for one
    // directory would miss the machine hive.
    const ScopedEnv system("XDG_CONFIG_DIRS", (directory.path() / "system").string() + ":/etc/xdg");
    const std::filesystem::path output = directory.path() / "output";

    // A failed run ends the test here, before its output is read.
    ASSERT_EQ(testsupport::runProgram({TOOL_PATH, {"locate"}, output, {}}).status, 0);

    // The canonical form resolves symbolic links, so a build directory reached through one still
    // compares equal.
    const std::string root =
        c.root == kExecutableDirectory
            ? std::filesystem::canonical(std::filesystem::path(TOOL_PATH).parent_path()).string()
            : c.root;
    // The whole list is compared, so a missing or additional line fails too. The edition is the
    // suite in every row, even in the one that has only PDF keys.
    EXPECT_EQ(testsupport::readLines(output),
              (std::vector<std::string>{"root=" + root, "edition=suite"}));
}

INSTANTIATE_TEST_SUITE_P(Hives, LocateCommand, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CommandCase> &instance) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs each name to be unique, which a new row must respect.
                             return instance.param.name;
                         });

} // namespace
