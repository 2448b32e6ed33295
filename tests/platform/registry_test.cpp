// The registry backend against the table of cases and its own contract: on Linux over .reg
// files in a temporary directory, on Windows over the real registry.
#include "platform/registry.h"

#include "regcases.h"
#include "reghive.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace platform;
using regcases::sz;

// The two flags choose which of the two Software trees a machine path is looked up in; kBothViews
// stores different data in each.
constexpr std::uint32_t kView32 = kKeyRead | kKeyWow64_32Key;
constexpr std::uint32_t kView64 = kKeyRead | kKeyWow64_64Key;

// Opens a key with the backend; a failed open gives an empty key.
RegistryKey open(RegistryHandle root, const std::u16string &path, std::uint32_t access,
                 formats::Win32Error *error = nullptr)
{
    RegistryHandle handle = kNullRegistryHandle;
    const formats::Win32Error status = native::openRegistryKey(root, path, access, handle);
    if (error)
        *error = status;
    // The handle is wrapped only after a successful open; otherwise the caller gets an empty key
    // and, if it passed error, the reason.
    return status == formats::kErrorSuccess ? RegistryKey(handle) : RegistryKey();
}

// Reads a value as bytes; empty on failure.
std::vector<std::uint8_t> read(const RegistryKey &key, const std::u16string &name)
{
    std::vector<std::uint8_t> buffer(520);
    std::uint32_t size = 520;
    std::uint32_t type = 0;
    if (native::queryRegistryValue(key.get(), name, buffer.data(), size, type) !=
        formats::kErrorSuccess)
        return {};
    // Cuts the buffer to the length the query reported. A failure and a value of no bytes both
    // give an empty vector, so callers compare with data that is not empty.
    buffer.resize(size);
    return buffer;
}

class RegistryCases : public testing::TestWithParam<regcases::Case>
{
};

TEST_P(RegistryCases, ReadsAsWindowsDoes)
{
    const regcases::Case &c = GetParam();
    if (c.wineDiffers && runningUnderWine())
        GTEST_SKIP() << "a known difference of wine from Windows";
    // Declared before the key, so it is destroyed after it: the key is closed before the hive is
    // taken away.
    RegHive hive(c.file, c.machine);
    if (!hive.ready())
        GTEST_SKIP() << hive.error();
    formats::Win32Error error = formats::kErrorSuccess;
    const RegistryKey key =
        open(c.machine ? kLocalMachine : kCurrentUser, hive.locate(c.key), c.view, &error);
    ASSERT_EQ(error, c.openError);
    // For a case that expects the open to fail, the matching error is the whole result and there
    // is no key to query.
    if (c.openError != formats::kErrorSuccess)
        return;
    // The buffer is 8 bytes larger than the capacity the query is told, and filled with 0xAA, so
    // the bytes behind the value can be checked too. With a capacity of 0 the query still gets a
    // buffer, which differs from the null pointer of a size query.
    std::vector<std::uint8_t> buffer(c.capacity + 8, 0xAA);
    std::uint32_t size = c.capacity;
    // A marker that shows below whether a failed query left type alone.
    std::uint32_t type = 0xDEAD;
    ASSERT_EQ(native::queryRegistryValue(key.get(), c.value, buffer.data(), size, type),
              c.queryError);
    if (c.queryError == formats::kErrorSuccess) {
        EXPECT_EQ(type, c.type);
        // Must stop the test on a mismatch, because the lines below use size to index the buffer.
        ASSERT_EQ(size, c.data.size());
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + std::ptrdiff_t(size)),
                  c.data);
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(buffer[size + i], c.after[i]) << "byte " << i << " after the value";
    } else if (c.queryError == formats::kErrorMoreData) {
        // When the buffer is too small, the type is still reported and size becomes the one the
        // case expects instead of the capacity passed in.
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
    } else {
        EXPECT_EQ(size, c.capacity) << "a failed read must not change the size";
        EXPECT_EQ(type, 0xDEADu);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RegistryCases, testing::ValuesIn(regcases::cases()),
                         [](const testing::TestParamInfo<regcases::Case> &instance) {
                             // Names each instance after its case, so a failure in the output
                             // leads straight to the entry of the table.
                             return std::string(instance.param.name);
                         });

// The same key stands in both trees with different data, so the value read reveals the view:
// D:\Wide for 64-bit, C:\Suite for 32-bit.
const std::string kBothViews = regcases::version5("[HKEY_LOCAL_MACHINE\\Software\\Torvanel]\n"
                                                  "\"InstallRoot\"=\"D:\\\\Wide\"\n"
                                                  "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\"
                                                  "Torvanel]\n"
                                                  "\"InstallRoot\"=\"C:\\\\Suite\"\n");

TEST(Registry, OpensUnderAKeyKeepOrChangeItsView)
{
    RegHive hive(kBothViews, true);
    if (!hive.ready())
        GTEST_SKIP() << hive.error();
    // Opens Software itself, without locate; the opens below it use hive.below, whose paths start
    // from that key.
    const RegistryKey software64 = open(kLocalMachine, u"Software", kView64);
    const RegistryKey software32 = open(kLocalMachine, u"Software", kView32);
    ASSERT_TRUE(software64);
    ASSERT_TRUE(software32);
    // A view flag applies to the path from the 64-bit Software key on.
    EXPECT_EQ(read(open(software64.get(), hive.below(u"Torvanel"), kView32), u"InstallRoot"),
              sz(u"C:\\Suite"));
    // Without a flag the open keeps the view of the key it starts from.
    EXPECT_EQ(read(open(software64.get(), hive.below(u"Torvanel"), kKeyRead), u"InstallRoot"),
              sz(u"D:\\Wide"));
    // The 32-bit Software key is Wow6432Node: the 64-bit flag does not lead out of it.
    EXPECT_EQ(read(open(software32.get(), hive.below(u"Torvanel"), kView64), u"InstallRoot"),
              sz(u"C:\\Suite"));
    // A predefined root without a flag is seen as a 32-bit program sees it.
    EXPECT_EQ(
        read(open(kLocalMachine, hive.locate(u"Software\\Torvanel"), kKeyRead), u"InstallRoot"),
        sz(u"C:\\Suite"));
    // Both flags: the 64-bit view.
    EXPECT_EQ(read(open(kLocalMachine, hive.locate(u"Software\\Torvanel"),
                        kKeyRead | kKeyWow64_32Key | kKeyWow64_64Key),
                   u"InstallRoot"),
              sz(u"D:\\Wide"));
    // Path spelling: doubled and trailing backslashes are skipped, a leading one is refused.
    const std::u16string path = hive.locate(u"Software\\Torvanel");
    // substr(9) drops "Software\", which is 8 letters and a backslash, so that the prefix can be
    // put back with a doubled one. On Linux the path becomes Software\\Torvanel\.
    EXPECT_EQ(read(open(kLocalMachine, u"Software\\\\" + path.substr(9) + u"\\", kView32),
                   u"InstallRoot"),
              sz(u"C:\\Suite"));
    formats::Win32Error error = formats::kErrorSuccess;
    // The returned key is not needed; only the status stored in error counts.
    open(kLocalMachine, u"\\" + path, kView32, &error);
    EXPECT_EQ(error, formats::kErrorBadPathname);
}

TEST(Registry, HandleErrorsAndSizeQueries)
{
    RegHive hive(kBothViews, true);
    if (!hive.ready())
        GTEST_SKIP() << hive.error();
    formats::Win32Error error = formats::kErrorSuccess;
    open(kNullRegistryHandle, u"Software", kView32, &error);
    EXPECT_EQ(error, formats::kErrorInvalidHandle);
    EXPECT_EQ(native::closeRegistryKey(kNullRegistryHandle), formats::kErrorInvalidHandle);
    // Closing a predefined root reports success and must leave it usable: the next open starts
    // from it again.
    EXPECT_EQ(native::closeRegistryKey(kLocalMachine), formats::kErrorSuccess);

    RegistryKey key = open(kLocalMachine, hive.locate(u"Software\\Torvanel"), kView32);
    ASSERT_TRUE(key);
    std::uint32_t size = 0;
    std::uint32_t type = 0;
    // A null buffer with size 0 asks for the length: the answer is success rather than
    // kErrorMoreData, with the type and the size in bytes filled in.
    EXPECT_EQ(native::queryRegistryValue(key.get(), u"InstallRoot", nullptr, size, type),
              formats::kErrorSuccess);
    EXPECT_EQ(size, sz(u"C:\\Suite").size());
    EXPECT_EQ(type, formats::kRegSz);
    // release hands over the handle, so that the result of the close can be checked here.
    EXPECT_EQ(native::closeRegistryKey(key.release()), formats::kErrorSuccess);
}

TEST(Registry, CurrentUserOpenIsARoot)
{
    RegHive hive(regcases::version5("[HKEY_CURRENT_USER\\Software\\Torvanel]\n"
                                    "\"InstallRoot\"=\"E:\\\\Mine\"\n"),
                 false);
    if (!hive.ready())
        GTEST_SKIP() << hive.error();
    RegistryHandle user = kNullRegistryHandle;
    ASSERT_EQ(native::openCurrentUserRegistry(kKeyRead, user), formats::kErrorSuccess);
    // Takes over the handle, so it is closed when the test ends.
    const RegistryKey root(user);
    EXPECT_EQ(read(open(root.get(), hive.locate(u"Software\\Torvanel"), kView32), u"InstallRoot"),
              sz(u"E:\\Mine"));
    // Another thread that impersonates nobody opens the same user's hive.
    std::vector<std::uint8_t> seen;
    // Joined within the same statement, so the captured locals outlive the thread and seen is
    // complete when it is compared. If the open fails there, seen stays empty and the comparison
    // fails.
    std::thread([&] {
        RegistryHandle other = kNullRegistryHandle;
        if (native::openCurrentUserRegistry(kKeyRead, other) == formats::kErrorSuccess) {
            const RegistryKey otherRoot(other);
            seen = read(open(otherRoot.get(), hive.locate(u"Software\\Torvanel"), kView32),
                        u"InstallRoot");
        }
    }).join();
    EXPECT_EQ(seen, sz(u"E:\\Mine"));
}

} // namespace
