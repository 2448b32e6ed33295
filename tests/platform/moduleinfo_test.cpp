// The executable path and the system directory, a contract both backends keep.
#include "formats/utf.h"
#include "platform/moduleinfo.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::native::executablePath;
using platform::native::systemDirectory;

namespace {

constexpr std::size_t kLarge = 32768;

TEST(ExecutablePathTest, NamesThisTestProgram)
{
    const std::filesystem::path path(executablePath(kLarge));
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_EQ(path.filename().u16string(), platform::utf8ToUtf16(TEST_FILE_NAME));
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    EXPECT_EQ(executablePath(platform::kMaxPath), path.u16string());
}

// A path longer than the buffer is cut as the Windows call cuts it: to capacity - 1 units.
TEST(ExecutablePathTest, IsCutAtTheCapacity)
{
    const std::u16string full = executablePath(kLarge);
    ASSERT_GT(full.size(), 3u);
    EXPECT_EQ(executablePath(0), u"");
    EXPECT_EQ(executablePath(1), u"");
    EXPECT_EQ(executablePath(4), full.substr(0, 3));
    EXPECT_EQ(executablePath(full.size()), full.substr(0, full.size() - 1));
    EXPECT_EQ(executablePath(full.size() + 1), full);
    EXPECT_EQ(executablePath(full.size() + 2), full);
}

// The whole path, or nothing when it does not fit with its terminating zero.
TEST(ExecutablePathTest, WholeOrNothing)
{
    const std::u16string full = executablePath(kLarge);
    ASSERT_GT(full.size(), 3u);
    for (const std::size_t capacity :
         {std::size_t(0), std::size_t(1), std::size_t(4), full.size() - 1, full.size()})
        EXPECT_EQ(platform::native::wholeExecutablePath(capacity), u"") << capacity;
    EXPECT_EQ(platform::native::wholeExecutablePath(full.size() + 1), full);
    EXPECT_EQ(platform::native::wholeExecutablePath(kLarge), full);
}

TEST(SystemDirectoryTest, IsAnExistingAbsoluteDirectory)
{
    const std::filesystem::path path(systemDirectory(platform::kMaxPath));
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
}

// The directory is all or nothing: a buffer too small for it gives empty text, as Windows leaves
// such a buffer untouched.
TEST(SystemDirectoryTest, IsEmptyWhenItDoesNotFit)
{
    const std::u16string full = systemDirectory(kLarge);
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(systemDirectory(0), u"");
    EXPECT_EQ(systemDirectory(1), u"");
    EXPECT_EQ(systemDirectory(full.size()), u"");
    EXPECT_EQ(systemDirectory(full.size() + 1), full);
    EXPECT_EQ(systemDirectory(platform::kMaxPath), full);
}

} // namespace
