// Where the Linux registry finds its hive files, and how it treats them.
#include "platform/registry.h"

#include "inplacerewrite_linux.h"
#include "regcases.h"
#include "scopedenv.h"
#include "support/hostilefile_linux.h"
#include "support/recordingcalls.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>

namespace {

using namespace platform;
using regcases::sz;

// In this view Software\Torvanel of the machine hive is looked up below Wow6432Node, which is why
// kMachine stores its key there although readInstallRoot asks for the plain path.
constexpr std::uint32_t kView32 = kKeyRead | kKeyWow64_32Key;

const std::string kMachine = regcases::version5(
    "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n\"InstallRoot\"=\"C:\\\\Suite\"\n");
// The user's hive has the key directly below Software and is read with the same 32-bit flag: no
// Wow6432Node is involved here.
const std::string kUser =
    regcases::version5("[HKEY_CURRENT_USER\\Software\\Torvanel]\n\"InstallRoot\"=\"E:\\\\Mine\"\n");

// The value InstallRoot of Software\Torvanel under root, or the error that stopped the read.
struct Read
{
    formats::Win32Error error = formats::kErrorSuccess;
    // Stays empty when error is set, so comparing data alone also catches a failed read.
    std::vector<std::uint8_t> data;
};

// Opens and closes its key on each call, so every call starts again from root and shows what the
// registry makes of the file at that moment.
Read readInstallRoot(RegistryHandle root)
{
    Read result;
    RegistryHandle key = kNullRegistryHandle;
    result.error = native::openRegistryKey(root, u"Software\\Torvanel", kView32, key);
    if (result.error)
        return result;
    std::vector<std::uint8_t> buffer(520);
    // Goes in as the capacity of the buffer and comes back as the number of bytes of the value.
    std::uint32_t size = 520;
    std::uint32_t type = 0;
    result.error = native::queryRegistryValue(key, u"InstallRoot", buffer.data(), size, type);
    // Closed before the error is looked at, so a failed query does not leak the handle.
    native::closeRegistryKey(key);
    if (!result.error)
        result.data.assign(buffer.begin(), buffer.begin() + size);
    return result;
}

// googletest builds a new fixture for each test, so no test sees the files of another.
class LinuxRegistry : public testing::Test
{
protected:
    std::string path(const char *relative) const { return (m_dir.path() / relative).string(); }

    TempDir m_dir;
};

TEST_F(LinuxRegistry, MachineHiveIsInTheFirstAbsoluteConfigDirectory)
{
    m_dir.write("first/photoplugin/HKEY_LOCAL_MACHINE.reg", kMachine);
    m_dir.write("second/photoplugin/HKEY_LOCAL_MACHINE.reg",
                regcases::version5("[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Torvanel]\n"
                                   "\"InstallRoot\"=\"wrong\"\n"));
    // The relative entry must be passed over and the search must stop at "first"; the hive in
    // "second" holds another value, so a wrong choice shows in the data.
    const ScopedEnv dirs("XDG_CONFIG_DIRS", "relative/dir:" + path("first") + ":" + path("second"));
    const Read read = readInstallRoot(kLocalMachine);
    EXPECT_EQ(read.error, formats::kErrorSuccess);
    EXPECT_EQ(read.data, sz(u"C:\\Suite"));
}

TEST_F(LinuxRegistry, UserHiveIsInTheUsersConfigDirectory)
{
    m_dir.write("config/photoplugin/HKEY_CURRENT_USER.reg", kUser);
    m_dir.write("home/.config/photoplugin/HKEY_CURRENT_USER.reg",
                regcases::version5("[HKEY_CURRENT_USER\\Software\\Torvanel]\n"
                                   "\"InstallRoot\"=\"F:\\\\Home\"\n"));
    // Both places hold a hive with different data, E:\Mine and F:\Home, so the value read tells
    // which directory was used.
    const ScopedEnv home("HOME", path("home"));
    {
        const ScopedEnv config("XDG_CONFIG_HOME", path("config"));
        EXPECT_EQ(readInstallRoot(kCurrentUser).data, sz(u"E:\\Mine"));
    }
    // An unset XDG_CONFIG_HOME and a relative one must both fall back to .config below HOME.
    for (const std::optional<std::string> &config :
         {std::optional<std::string>(), std::optional<std::string>("relative")}) {
        const ScopedEnv unset("XDG_CONFIG_HOME", config);
        EXPECT_EQ(readInstallRoot(kCurrentUser).data, sz(u"F:\\Home"));
        RegistryHandle user = kNullRegistryHandle;
        ASSERT_EQ(native::openCurrentUserRegistry(kKeyRead, user), formats::kErrorSuccess);
        // The handle from openCurrentUserRegistry has to work as a root in the same way as
        // kCurrentUser.
        EXPECT_EQ(readInstallRoot(user).data, sz(u"F:\\Home"));
        native::closeRegistryKey(user);
    }
}

TEST_F(LinuxRegistry, MissingFileIsAnEmptyHiveAndAForeignFileIsCorrupt)
{
    const ScopedEnv dirs("XDG_CONFIG_DIRS", path("system"));
    RegistryHandle root = kNullRegistryHandle;
    // An empty path opens the root itself. That succeeds without any file, and the missing hive
    // shows only when a key below it is asked for.
    ASSERT_EQ(native::openRegistryKey(kLocalMachine, u"", kView32, root), formats::kErrorSuccess);
    native::closeRegistryKey(root);
    EXPECT_EQ(readInstallRoot(kLocalMachine).error, formats::kErrorFileNotFound);

    // Written after the reads above, so the earlier finding that there is no file must not be
    // kept.
    m_dir.write("system/photoplugin/HKEY_LOCAL_MACHINE.reg", "[section]\nkey=value\n");
    EXPECT_EQ(readInstallRoot(kLocalMachine).error, formats::kErrorBadDatabase);

    // The user's hive, read a key at a time, checks its header just the same.
    const ScopedEnv config("XDG_CONFIG_HOME", path("config"));
    EXPECT_EQ(readInstallRoot(kCurrentUser).error, formats::kErrorFileNotFound);
    // The key and value lines are well formed and only the version line is absent, so the error
    // can come from nothing but the header check.
    m_dir.write("config/photoplugin/HKEY_CURRENT_USER.reg",
                "[HKEY_CURRENT_USER\\Software\\Torvanel]\n\"InstallRoot\"=\"E:\\\\Mine\"\n");
    EXPECT_EQ(readInstallRoot(kCurrentUser).error, formats::kErrorBadDatabase);
    RegistryHandle user = kNullRegistryHandle;
    EXPECT_EQ(native::openCurrentUserRegistry(kKeyRead, user), formats::kErrorBadDatabase);
    // The expectation above does not end the test, so a handle from an open that wrongly succeeded
    // is still closed here.
    if (user != kNullRegistryHandle)
        native::closeRegistryKey(user);
}

TEST_F(LinuxRegistry, KeysKeepTheReadingTheyWereOpenedFrom)
{
    m_dir.write("system/photoplugin/HKEY_LOCAL_MACHINE.reg", kMachine);
    const ScopedEnv dirs("XDG_CONFIG_DIRS", path("system"));
    RegistryHandle software = kNullRegistryHandle;
    ASSERT_EQ(native::openRegistryKey(kLocalMachine, u"Software", kView32, software),
              formats::kErrorSuccess);
    // Replaces the hive by one without keys while software is still open. Torvanel must still be
    // found through that handle, whereas a new open from kLocalMachine must see the empty hive.
    m_dir.write("system/photoplugin/HKEY_LOCAL_MACHINE.reg", regcases::version5(""));
    RegistryHandle key = kNullRegistryHandle;
    EXPECT_EQ(native::openRegistryKey(software, u"Torvanel", kView32, key), formats::kErrorSuccess);
    EXPECT_EQ(readInstallRoot(kLocalMachine).error, formats::kErrorFileNotFound);
    EXPECT_EQ(native::closeRegistryKey(key), formats::kErrorSuccess);
    EXPECT_EQ(native::closeRegistryKey(software), formats::kErrorSuccess);

    // A closed key is no key.
    std::uint32_t size = 0;
    std::uint32_t type = 0;
    // The variable still holds the old handle value, which must be refused for queries and for a
    // second close alike.
    EXPECT_EQ(native::queryRegistryValue(software, u"X", nullptr, size, type),
              formats::kErrorInvalidHandle);
    EXPECT_EQ(native::closeRegistryKey(software), formats::kErrorInvalidHandle);
}

// The same file, rewritten with the same size within the same second: the times tell the new
// hive from the kept one by their nanoseconds.
TEST_F(LinuxRegistry, ARewriteWithinTheSameSecondIsSeen)
{
    const std::filesystem::path file = m_dir.path() / "home/photoplugin/HKEY_CURRENT_USER.reg";
    std::filesystem::create_directories(file.parent_path());
    const ScopedEnv config("XDG_CONFIG_HOME", path("home"));
    std::string changed = kUser;
    // Two characters replace two, so the file size cannot give the change away.
    changed.replace(changed.find("E:"), 2, "F:");
    // The callback reads the first text, which gives the registry a hive to keep; the read after
    // the rewrite must not be answered from that one.
    ASSERT_TRUE(testsupport::rewriteWithinTheSecond(file, kUser, changed, [] {
        EXPECT_EQ(readInstallRoot(kCurrentUser).data, sz(u"E:\\Mine"));
    }));
    EXPECT_EQ(readInstallRoot(kCurrentUser).data, sz(u"F:\\Mine"));
}

class RegistryHostileFile : public testing::TestWithParam<testsupport::HostileKind>
{
};

TEST_P(RegistryHostileFile, IsAnEmptyHiveWithOneDebugLine)
{
    const TempDir dir;
    const std::filesystem::path file = dir.path() / "photoplugin" / "HKEY_CURRENT_USER.reg";
    ASSERT_TRUE(testsupport::makeHostile(file, GetParam()));
    const ScopedEnv config("XDG_CONFIG_HOME", dir.path().string());
    Read read;
    // The result is stored outside the lambda so that its error can be checked after the helper
    // returns.
    testsupport::expectRefusedAtOnce(file, [&] { read = readInstallRoot(kCurrentUser); });
    // The same error as for a missing file, unlike the access error for a hive over the size
    // limit.
    EXPECT_EQ(read.error, formats::kErrorFileNotFound);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RegistryHostileFile, testing::ValuesIn(testsupport::kHostileKinds),
                         testsupport::hostileKindName);

TEST_F(LinuxRegistry, AHiveOverTheLimitCannotBeRead)
{
    const std::filesystem::path file = m_dir.write("home/photoplugin/HKEY_CURRENT_USER.reg", kUser);
    const ScopedEnv config("XDG_CONFIG_HOME", path("home"));
    // Proves that the file is readable before it grows, so the later failure comes from the size.
    // It also means that the earlier good reading must not be served again.
    EXPECT_EQ(readInstallRoot(kCurrentUser).data, sz(u"E:\\Mine"));
    // Sparse: the limit is passed without writing megabytes.
    ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(native::kLargestHiveFile + 1)), 0);
    // Installed after the successful read, so the count below covers only the refused one.
    testsupport::RecordingCalls fake;
    const platform::ScopedCalls scoped(fake);
    EXPECT_EQ(readInstallRoot(kCurrentUser).error, formats::kErrorAccessDenied);
    EXPECT_EQ(fake.debugTexts.size(), 1u);
}

// A key of more values than an open keeps: each value asked for is read for itself, from the
// file as it is then; the keys of the way stay found.
TEST_F(LinuxRegistry, AKeyOfManyValuesAnswersEachValueAskedFor)
{
    std::string body = "[HKEY_CURRENT_USER\\Software\\Torvanel]\n";
    // Fills the key with values up to 256 KiB of text. InstallRoot is appended after them, so
    // finding it means getting past all the others.
    for (int i = 0; body.size() < (256u << 10); ++i)
        body += "\"v" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\n";
    const std::string hive = "home/photoplugin/HKEY_CURRENT_USER.reg";
    m_dir.write(hive, regcases::version5(body + "\"InstallRoot\"=\"E:\\\\Mine\"\n"));
    const ScopedEnv config("XDG_CONFIG_HOME", path("home"));
    EXPECT_EQ(readInstallRoot(kCurrentUser).data, sz(u"E:\\Mine"));

    RegistryHandle key = kNullRegistryHandle;
    ASSERT_EQ(native::openRegistryKey(kCurrentUser, u"Software\\Torvanel", kView32, key),
              formats::kErrorSuccess);
    std::vector<std::uint8_t> buffer(64);
    std::uint32_t size = 64;
    std::uint32_t type = 0;
    // The file spells the name v7: value names are matched without regard to case.
    ASSERT_EQ(native::queryRegistryValue(key, u"V7", buffer.data(), size, type),
              formats::kErrorSuccess);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + size), sz(u"7"));
    // The query before overwrote size with the length of its value, so the capacity has to be set
    // again before each call.
    size = 64;
    EXPECT_EQ(native::queryRegistryValue(key, u"absent", buffer.data(), size, type),
              formats::kErrorFileNotFound);
    // The key stays open across this rewrite and must answer with the new data, in contrast to
    // KeysKeepTheReadingTheyWereOpenedFrom, where the open key keeps the old hive.
    m_dir.write(hive, regcases::version5(body + "\"InstallRoot\"=\"F:\\\\New\"\n"));
    size = 64;
    ASSERT_EQ(native::queryRegistryValue(key, u"InstallRoot", buffer.data(), size, type),
              formats::kErrorSuccess);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + size), sz(u"F:\\New"));
    EXPECT_EQ(native::closeRegistryKey(key), formats::kErrorSuccess);
}

// A hive is parsed once, not once for every key opened: a thousand opens of a 2 MB hive take
// milliseconds, against minutes when each open parses it again.
TEST_F(LinuxRegistry, AnUnchangedHiveIsParsedOnce)
{
    std::string body;
    // Each round adds a key of some 90 bytes, so 2 MiB make about 22,000 keys.
    for (int i = 0; body.size() < (2u << 20); ++i)
        body += "[HKEY_CURRENT_USER\\Software\\Filler\\K" + std::to_string(i) + "]\n\"Value\"=\"" +
                std::string(40, 'x') + "\"\n";
    // kUser comes first because it carries the version line, which may stand only at the start of
    // the file.
    m_dir.write("home/photoplugin/HKEY_CURRENT_USER.reg", kUser + body);
    const ScopedEnv config("XDG_CONFIG_HOME", path("home"));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(readInstallRoot(kCurrentUser).data, sz(u"E:\\Mine"));
    // Allows 10 ms on average for each of the thousand reads, which leaves room for a slow machine
    // but not for a parse on every open.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // A changed file is read again.
    m_dir.write("home/photoplugin/HKEY_CURRENT_USER.reg",
                regcases::version5("[HKEY_CURRENT_USER\\Software\\Torvanel]\n"
                                   "\"InstallRoot\"=\"F:\\\\New\"\n"));
    EXPECT_EQ(readInstallRoot(kCurrentUser).data, sz(u"F:\\New"));
}

} // namespace
