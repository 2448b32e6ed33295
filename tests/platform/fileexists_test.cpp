#include "platform/fileexists.h"

#include "tempdir.h"

#include <gtest/gtest.h>

namespace {

using platform::native::fileExists;

std::u16string u16(const std::filesystem::path &path)
{
    return path.u16string();
}

TEST(FileExists, FilesAndDirectoriesExist)
{
    TempDir dir;
    const std::filesystem::path file = dir.write("sub/vrnlite.dll", "x");
    EXPECT_TRUE(fileExists(u16(file)));
    EXPECT_TRUE(fileExists(u16(dir.path())));
    EXPECT_FALSE(fileExists(u16(dir.path() / "missing.dll")));
    EXPECT_FALSE(fileExists(u""));
    // The module joins its paths with backslashes, on every system.
    EXPECT_TRUE(fileExists(u16(dir.path()) + u"\\sub\\vrnlite.dll"));
}

} // namespace
