// The executable path, the system directory and the folder of the libraries loaded beside this
// code, a contract both backends keep; and a library loaded for good stays loaded when freed.
#include "formats/utf.h"
#include "platform/dynamiclibrary.h"
#include "platform/moduleinfo.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdlib>
#include <filesystem>

using platform::native::executablePath;
using platform::native::ownLibraryDirectory;
using platform::native::systemDirectory;

namespace {

constexpr std::size_t kLarge = 32768;

TEST(ExecutablePathTest, NamesThisTestProgram)
{
    const std::filesystem::path path(executablePath(kLarge));
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_EQ(path.filename().u16string(), formats::utf8ToUtf16(TEST_FILE_NAME));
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

// Beside the test program on Windows; in its tree's system directory on Linux, wherever
// PHOTOPLUGIN_SYSTEM_DIR points the system directory.
TEST(OwnLibraryDirectoryTest, IsTheFolderOfTheLibrariesBesideThisCode)
{
    const std::filesystem::path path(ownLibraryDirectory());
    EXPECT_TRUE(path.is_absolute()) << path;
    EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
#ifdef _WIN32
    EXPECT_EQ(path, std::filesystem::path(executablePath(kLarge)).parent_path());
#else
    EXPECT_EQ(path.filename(), "photoplugin");
    setenv("PHOTOPLUGIN_SYSTEM_DIR", "/nonexistent", 1);
    EXPECT_EQ(std::filesystem::path(ownLibraryDirectory()), path);
    unsetenv("PHOTOPLUGIN_SYSTEM_DIR");
#endif
}

bool stillLoaded(const std::u16string &path)
{
#ifdef _WIN32
    return GetModuleHandleW(reinterpret_cast<LPCWSTR>(path.c_str())) != nullptr;
#else
    void *library = dlopen(formats::utf16ToUtf8(path).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
#endif
}

// A library of the tree that nothing marks as never unloaded (see CMakeLists.txt): a plain load
// goes with its free, a load for good does not.
TEST(PermanentLibraryTest, StaysLoadedWhenFreed)
{
    const std::u16string path =
        ownLibraryDirectory() + u"/" + formats::utf8ToUtf16(UNLOADABLE_LIBRARY_FILE_NAME);
    ASSERT_FALSE(stillLoaded(path));
    platform::LibraryHandle library = platform::native::loadLibrary(path);
    ASSERT_NE(library, nullptr);
    platform::native::freeLibrary(library);
    EXPECT_FALSE(stillLoaded(path));

    library = platform::native::loadPermanentLibrary(path);
    ASSERT_NE(library, nullptr);
    platform::native::freeLibrary(library);
    platform::native::freeLibrary(library);
    EXPECT_TRUE(stillLoaded(path));
}

} // namespace
