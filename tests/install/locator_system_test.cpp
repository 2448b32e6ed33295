// The locator over the system itself: on Linux the .reg hive files and the files of temporary
// directories, on Windows (under wine) the real registry, with the test's keys written below a
// unique key and removed afterwards, and wine's own shell. A copy of the probe program in a
// temporary directory is the host executable beside which the marker and the product
// configuration lie.
#include "support/runprogram.h"

#include "install/configcipherkey.h"
#include "install/installlocator.h"
#include "install/protectedvalue.h"
#include "platform/moduleinfo.h"
#include "platform/paths.h"
#include "platform/regcases.h"
#include "platform/reghive.h"
#include "platform/tempdir.h"

#ifdef _WIN32
#include "install/interactiveuser.h"
#include "platform/calls.h"

#include <chrono>
#include <thread>
#else
#include "platform/scopedenv.h"
#endif

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>

namespace {

using platform::HResult;
using platform::kEFail;
using platform::kSOk;

struct StringCase
{
    const char *name;
    bool machine;
    std::string body;   // the hive file after its header
    std::u16string key; // below Software (of HKEY_LOCAL_MACHINE in its 32-bit view)
    HResult result;
    std::u16string text;
};

void PrintTo(const StringCase &c, std::ostream *out)
{
    *out << c.name;
}

const std::string kUserKey = "[HKEY_CURRENT_USER\\Software\\Torvanel]\n";

const std::vector<StringCase> kStringCases = {
    {"UserString", false, kUserKey + "\"Root\"=\"C:\\\\Suite\"\n", u"Torvanel", kSOk, u"C:\\Suite"},
    {"UserExpandableIsNotExpanded", false,
     kUserKey + regcases::expandable("Root", u"%ProgramFiles%\\Suite"), u"Torvanel", kSOk,
     u"%ProgramFiles%\\Suite"},
    {"UserDword", false, kUserKey + "\"Root\"=dword:00000001\n", u"Torvanel", kEFail, u""},
    {"UserEmpty", false, kUserKey + "\"Root\"=\"\"\n", u"Torvanel", kSOk, u""},
    {"UserLongestThatFits", false, kUserKey + "\"Root\"=\"" + std::string(259, 'x') + "\"\n",
     u"Torvanel", kSOk, std::u16string(259, u'x')},
    {"UserTooLong", false, kUserKey + "\"Root\"=\"" + std::string(260, 'x') + "\"\n", u"Torvanel",
     kEFail, u""},
    {"UserMissingValue", false, kUserKey + "\"Other\"=\"x\"\n", u"Torvanel", kEFail, u""},
    {"UserMissingKey", false, kUserKey + "\"Root\"=\"x\"\n", u"Torvanel\\Missing", kEFail, u""},
    {"Machine32BitView", true,
     "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n\"Root\"=\"D:\\\\Machine\"\n",
     u"Torvanel", kSOk, u"D:\\Machine"},
    {"Machine64BitViewIsNotSeen", true,
     "[HKEY_LOCAL_MACHINE\\Software\\Torvanel]\n\"Root\"=\"D:\\\\Machine\"\n", u"Torvanel", kEFail,
     u""},
};

class ReadRegistryString : public testing::TestWithParam<StringCase>
{
};

TEST_P(ReadRegistryString, ReadsTheSystemsRegistry)
{
    const StringCase &c = GetParam();
    RegHive hive(regcases::version5(c.body), c.machine);
    ASSERT_TRUE(hive.ready()) << hive.error();
    const std::u16string key =
        c.machine ? u"Software\\" + hive.below(c.key) : hive.locate(u"Software\\" + c.key);
    std::array<char16_t, platform::kMaxPath> buffer{};
    EXPECT_EQ(readRegistryString(c.machine ? platform::kLocalMachine : platform::kCurrentUser, key,
                                 u"Root", buffer.data(), buffer.size()),
              c.result);
    if (c.result == kSOk) {
        EXPECT_EQ(std::u16string(buffer.data()), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ReadRegistryString, testing::ValuesIn(kStringCases),
                         [](const testing::TestParamInfo<StringCase> &instance) {
                             return instance.param.name;
                         });

// A copy of the probe in a directory of its own, and (on Linux) hive files of the test's own.
class CopiedHost : public testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_host);
        const std::filesystem::path probe =
            std::filesystem::path(platform::native::executablePath(4096)).parent_path() /
            PROBE_FILE_NAME;
        std::filesystem::copy_file(probe, m_host / PROBE_FILE_NAME);
    }

    // Writes a file at a path relative to the copy's directory (UTF-8, "/" between names).
    void write(const std::string &relative, const std::string &bytes)
    {
        const std::filesystem::path file = m_host / std::filesystem::u8path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    // The probe's two lines: "root=..." and "edition=...".
    std::vector<std::string> locate()
    {
        const std::filesystem::path output = m_directory.path() / "output";
        EXPECT_EQ(testsupport::runProgram({m_host / PROBE_FILE_NAME, {}, output, {}}).status, 0);
        return testsupport::readLines(output);
    }

    // The directory of the copy as the system names the executable's directory.
    std::string hostDirectory() const
    {
#ifdef _WIN32
        return m_host.u8string();
#else
        return std::filesystem::canonical(m_host).u8string();
#endif
    }

    TempDir m_directory;
    const std::filesystem::path m_host =
        m_directory.path() / std::filesystem::u8path("host dir \xC3\xA9");
#ifndef _WIN32
    void hive(bool machine, const std::string &body)
    {
        m_directory.write(machine ? "system/photoplugin/HKEY_LOCAL_MACHINE.reg"
                                  : "home/photoplugin/HKEY_CURRENT_USER.reg",
                          regcases::version5(body));
    }
    const ScopedEnv m_home{"XDG_CONFIG_HOME", (m_directory.path() / "home").string()};
    const ScopedEnv m_system{"XDG_CONFIG_DIRS", (m_directory.path() / "system").string()};
#endif
};

const std::string kSuiteRoot = "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel\\Office\\6.0\\"
                               "Common]\n\"InstallRoot\"=\"S:\\\\Suite\"\n";
const std::string kPdfRoot =
    "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel\\PDF\\Common]\n\"InstallRoot\"=\"P:\\\\"
    "Pdf\"\n";

TEST_F(CopiedHost, MarkerBesideTheExecutableIsTheRoot)
{
    write("vrnlite.dll", "");
#ifndef _WIN32
    hive(true, kSuiteRoot);
#endif
    EXPECT_EQ(locate(), (std::vector<std::string>{"root=" + hostDirectory(), "edition=suite"}));
}

TEST_F(CopiedHost, ConfigurationBesideTheExecutableMakesThePdfEdition)
{
    write("cfgs/oem.ini", "[Support]\r\nJUXPDFStandalone=TRUE\r\n");
#ifdef _WIN32
    // The prefix holds no installation: the root is the executable's directory.
    const std::string root = hostDirectory();
#else
    hive(true, kSuiteRoot + kPdfRoot);
    const std::string root = "P:\\Pdf/office6";
#endif
    EXPECT_EQ(locate(), (std::vector<std::string>{"root=" + root, "edition=pdf"}));
}

TEST_F(CopiedHost, ProtectedConfigurationEntryCounts)
{
    buildConfigCipherKey();
    write("cfgs/product.dat", "[Support]\r\n" + encodeProtectedValue("JUXPDFStandalone") + "=" +
                                  encodeProtectedValue("true") + "\r\n");
    releaseConfigCipherKey();
    EXPECT_EQ(locate().at(1), "edition=pdf");
}

TEST_F(CopiedHost, OtherConfigurationValueMakesTheSuite)
{
    write("cfgs/oem.ini", "[Support]\r\nJUXPDFStandalone=1\r\n");
#ifdef _WIN32
    const std::string root = hostDirectory();
#else
    hive(true, kSuiteRoot + kPdfRoot);
    const std::string root = "S:\\Suite/office6";
#endif
    EXPECT_EQ(locate(), (std::vector<std::string>{"root=" + root, "edition=suite"}));
}

#ifdef _WIN32
// Wine runs its shell, explorer.exe, in this session as the same user: its token is found, and
// nobody is impersonated, so the interactive user's hive is this process's own.
TEST(WineShell, InteractiveUserIsThisUser)
{
    platform::Handle token = platform::kInvalidHandle;
    for (int attempt = 0; attempt < 50 && token == platform::kInvalidHandle; ++attempt) {
        token = findInteractiveUserToken();
        if (token == platform::kInvalidHandle)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (token == platform::kInvalidHandle)
        GTEST_SKIP() << "no explorer.exe runs in this session";
    platform::Sid shellUser;
    platform::Sid ownUser;
    platform::UniqueHandle own;
    ASSERT_EQ(platform::calls().tokenUser(token, shellUser), formats::kErrorSuccess);
    ASSERT_EQ(platform::calls().openCurrentProcessToken(platform::kTokenRead, own),
              formats::kErrorSuccess);
    ASSERT_EQ(platform::calls().tokenUser(own.get(), ownUser), formats::kErrorSuccess);
    EXPECT_TRUE(platform::calls().equalSids(shellUser, ownUser));
    platform::calls().closeHandle(token);

    EXPECT_FALSE(KInteractiveUserImpersonation().m_impersonating);
    platform::UniqueHandle threadToken;
    EXPECT_EQ(platform::calls().openThreadToken(platform::kTokenQuery, false, threadToken),
              formats::kErrorNoToken);

    RegHive hive(regcases::version5(kUserKey + "\"Root\"=\"U:\\\\User\"\n"), false);
    ASSERT_TRUE(hive.ready()) << hive.error();
    const platform::RegistryHandle root = interactiveUserRegistryRoot();
    ASSERT_NE(root, platform::kNullRegistryHandle);
    EXPECT_EQ(interactiveUserRegistryRoot(), root);
    std::array<char16_t, platform::kMaxPath> buffer{};
    EXPECT_EQ(readRegistryString(root, hive.locate(u"Software\\Torvanel"), u"Root", buffer.data(),
                                 buffer.size()),
              kSOk);
    EXPECT_EQ(std::u16string(buffer.data()), u"U:\\User");
}
#endif

} // namespace
