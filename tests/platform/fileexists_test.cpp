#include "platform/fileexists.h"

#include "platform/paths.h"

#include "tempdir.h"

#include <gtest/gtest.h>

namespace {

using platform::kPathSeparator;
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
    // Joined as the module joins its paths, a doubled separator included.
    const std::u16string sub = u16(dir.path()) + kPathSeparator + u"sub";
    EXPECT_TRUE(fileExists(sub + kPathSeparator + u"vrnlite.dll"));
    EXPECT_TRUE(fileExists(sub + kPathSeparator + kPathSeparator + u"vrnlite.dll"));
}

#ifndef _WIN32
// A backslash is part of a Linux file name, not a separator.
TEST(FileExists, BackslashIsAnOrdinaryCharacterOnLinux)
{
    TempDir dir;
    dir.write("sub/vrnlite.dll", "x");
    EXPECT_FALSE(fileExists(u16(dir.path()) + u"/sub\\vrnlite.dll"));
    dir.write("sub\\vrnlite.dll", "x");
    EXPECT_TRUE(fileExists(u16(dir.path()) + u"/sub\\vrnlite.dll"));
}
#endif

} // namespace
