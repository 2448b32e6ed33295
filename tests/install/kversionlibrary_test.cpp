/*
 * Checks how KVersionLibrary finds, loads, resolves and frees the system's version library,
 * without touching a real one. The fixture installs LibraryCalls in place of the platform's calls;
 * its public fields script the directories and failures, and its counters and lists record what
 * the library asked for. The entries it resolves are fake functions with fixed answers, so a test
 * can tell that arguments and results pass through unchanged. Each test creates its own
 * KVersionLibrary after setting the first fields, and the object must end before the fixture does,
 * because its destructor frees the library through the same calls.
 */
#include "install/kfileversioninfo.h"

#include "platform/calls.h"
#include "platform/paths.h"
#include "platform/wow64directory.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Shared by all tests of the process and never reset, so a test compares it with an earlier
// reading.
int g_sizeCalls = 0;

std::uint32_t PHOTOPLUGIN_SYSTEM_API fakeSize(const char16_t *, std::uint32_t *handle)
{
    ++g_sizeCalls;
    *handle = 9;
    return 123;
}

// Stores handle + size in the first 32 bits of data, so one number shows that both arguments
// arrived: 9 + 16 gives 25.
std::int32_t PHOTOPLUGIN_SYSTEM_API fakeInfo(const char16_t *, std::uint32_t handle,
                                             std::uint32_t size, void *data)
{
    static_cast<std::uint32_t *>(data)[0] = handle + size;
    return 1;
}

// Hands the block itself back as the value, which lets a test recognise its own pointer.
std::int32_t PHOTOPLUGIN_SYSTEM_API fakeQuery(const void *block, const char16_t *, void **value,
                                              std::uint32_t *length)
{
    *value = const_cast<void *>(block);
    *length = 5;
    return 1;
}

// Platform calls that record how the version library is found, loaded and resolved.
class LibraryCalls : public platform::Calls
{
public:
    std::u16string systemWow64Directory(std::size_t capacity, std::uint32_t &error) override
    {
        ++wow64Calls;
        EXPECT_EQ(capacity, platform::kMaxPath);
        // The error is set even when a directory is returned, so a test for a failure must also
        // clear wow64Directory.
        error = wow64Error;
        return wow64Directory;
    }
    std::u16string systemDirectory(std::size_t capacity) override
    {
        ++systemCalls;
        EXPECT_EQ(capacity, platform::kMaxPath);
        return systemDirectoryText;
    }
    platform::LibraryHandle loadLibrary(const std::u16string &path) override
    {
        loads.push_back(path);
        return loadSucceeds ? &m_library : nullptr;
    }
    platform::LibraryEntry libraryEntry(platform::LibraryHandle library, const char *name) override
    {
        EXPECT_EQ(library, &m_library);
        // Counted before entriesExist is looked at, so failed lookups count too.
        ++resolutions[name];
        if (!entriesExist)
            return nullptr;
        const std::string entry = name;
        if (entry == "GetFileVersionInfoSizeW")
            return reinterpret_cast<platform::LibraryEntry>(&fakeSize);
        if (entry == "GetFileVersionInfoW")
            return reinterpret_cast<platform::LibraryEntry>(&fakeInfo);
        if (entry == "VerQueryValueW")
            return reinterpret_cast<platform::LibraryEntry>(&fakeQuery);
        return nullptr;
    }
    void freeLibrary(platform::LibraryHandle library) override { frees.push_back(library); }

    platform::LibraryHandle library() { return &m_library; }

    std::u16string wow64Directory = u"C:\\Windows\\SysWOW64";
    std::uint32_t wow64Error = 0;
    std::u16string systemDirectoryText = u"C:\\Windows\\System32";
    bool loadSucceeds = true;
    bool entriesExist = true;
    int wow64Calls = 0;
    int systemCalls = 0;
    std::vector<std::u16string> loads;
    std::map<std::string, int> resolutions;
    std::vector<platform::LibraryHandle> frees;

private:
    // Only its address matters: it serves as a library handle that is not null and belongs to this
    // object.
    int m_library = 0;
};

// The path the library is expected to load from directory, with the separator and suffix of the
// platform the test is built for.
std::u16string libraryIn(const std::u16string &directory)
{
    return directory + platform::kPathSeparator + u"version" + platform::kLibrarySuffix;
}

class KVersionLibraryTest : public testing::Test
{
protected:
    LibraryCalls m_calls;
    // Declared after m_calls so that it is destroyed first, while the calls it refers to still
    // exist.
    platform::ScopedCalls m_scope{m_calls};
};

TEST_F(KVersionLibraryTest, LoadsFromTheWow64DirectoryWhenThereIsOne)
{
    KVersionLibrary library;
    // Asking for the handle is what triggers the load; the constructor loads nothing.
    EXPECT_EQ(library.moduleHandle(), m_calls.library());
    EXPECT_EQ(m_calls.loads, std::vector<std::u16string>{libraryIn(u"C:\\Windows\\SysWOW64")});
    EXPECT_EQ(m_calls.systemCalls, 0);
}

TEST_F(KVersionLibraryTest, FallsBackToTheSystemDirectoryWithoutWow64)
{
    m_calls.wow64Directory.clear();
    // The fallback needs this very error along with the empty directory.
    m_calls.wow64Error = formats::kErrorCallNotImplemented;
    KVersionLibrary library;
    EXPECT_EQ(library.moduleHandle(), m_calls.library());
    EXPECT_EQ(m_calls.loads, std::vector<std::u16string>{libraryIn(u"C:\\Windows\\System32")});
}

TEST_F(KVersionLibraryTest, OtherWow64FailuresOrNoDirectoryLoadNothing)
{
    m_calls.wow64Directory.clear();
    // Any error but kErrorCallNotImplemented ends the search, so the system directory is not even
    // asked for.
    m_calls.wow64Error = 5;
    {
        KVersionLibrary library;
        EXPECT_EQ(library.moduleHandle(), nullptr);
        EXPECT_EQ(m_calls.systemCalls, 0);
    }
    // Now the fallback is taken, but an empty system directory gives no path to load from.
    m_calls.wow64Error = formats::kErrorCallNotImplemented;
    m_calls.systemDirectoryText.clear();
    {
        KVersionLibrary library;
        EXPECT_EQ(library.moduleHandle(), nullptr);
        EXPECT_EQ(m_calls.systemCalls, 1);
    }
    EXPECT_TRUE(m_calls.loads.empty());
    EXPECT_TRUE(m_calls.frees.empty());
}

TEST_F(KVersionLibraryTest, UnavailableLibraryAnswersZeroAndTriesAgain)
{
    m_calls.loadSucceeds = false;
    KVersionLibrary library;
    // The 77s mark the outputs: a call that fails must leave them as they were.
    std::uint32_t handle = 77;
    void *value = &handle;
    std::uint32_t length = 77;
    int data = 77;
    EXPECT_EQ(library.getFileVersionInfoSize(u"x", &handle), 0u);
    EXPECT_EQ(library.getFileVersionInfo(u"x", 0, sizeof data, &data), 0);
    EXPECT_EQ(library.verQueryValue(&data, u"\\", &value, &length), 0);
    EXPECT_EQ(handle, 77u);
    EXPECT_EQ(value, &handle);
    EXPECT_EQ(length, 77u);
    EXPECT_EQ(data, 77);
    // A failed load is not remembered, so each of the three calls starts again from the WOW64
    // directory.
    EXPECT_EQ(m_calls.loads.size(), 3u);
    EXPECT_EQ(m_calls.wow64Calls, 3);
    EXPECT_TRUE(m_calls.resolutions.empty());

    // The same object recovers as soon as loading works, with the fourth load.
    m_calls.loadSucceeds = true;
    EXPECT_EQ(library.getFileVersionInfoSize(u"x", &handle), 123u);
    EXPECT_EQ(m_calls.loads.size(), 4u);
}

TEST_F(KVersionLibraryTest, LoadsOnceAndResolvesEachEntryOnce)
{
    {
        KVersionLibrary library;
        int block[4] = {};
        // Repeating the three calls shows that the later rounds reuse the handle and the entries
        // found in the first.
        for (int i = 0; i < 3; ++i) {
            std::uint32_t handle = 0;
            EXPECT_EQ(library.getFileVersionInfoSize(u"a.dll", &handle), 123u);
            EXPECT_EQ(handle, 9u);
            EXPECT_EQ(library.getFileVersionInfo(u"a.dll", 9, 16, block), 1);
            EXPECT_EQ(block[0], 25);
            void *value = nullptr;
            std::uint32_t length = 0;
            EXPECT_EQ(library.verQueryValue(block, u"\\", &value, &length), 1);
            EXPECT_EQ(value, block);
            EXPECT_EQ(length, 5u);
        }
        EXPECT_EQ(library.moduleHandle(), m_calls.library());
        EXPECT_EQ(m_calls.loads.size(), 1u);
        EXPECT_EQ(m_calls.wow64Calls, 1);
        EXPECT_EQ(m_calls.resolutions, (std::map<std::string, int>{{"GetFileVersionInfoSizeW", 1},
                                                                   {"GetFileVersionInfoW", 1},
                                                                   {"VerQueryValueW", 1}}));
        EXPECT_TRUE(m_calls.frees.empty());
    }
    // The end of the scope destroys the library, which frees its one handle exactly once.
    EXPECT_EQ(m_calls.frees, std::vector<platform::LibraryHandle>{m_calls.library()});
}

TEST_F(KVersionLibraryTest, MissingEntryAnswersZeroAndIsLookedUpAgain)
{
    // Here the library loads but its entries are missing: each call looks the name up again, while
    // the loaded handle is kept.
    m_calls.entriesExist = false;
    KVersionLibrary library;
    std::uint32_t handle = 77;
    EXPECT_EQ(library.getFileVersionInfoSize(u"a.dll", &handle), 0u);
    EXPECT_EQ(library.getFileVersionInfoSize(u"a.dll", &handle), 0u);
    EXPECT_EQ(handle, 77u);
    EXPECT_EQ(m_calls.resolutions["GetFileVersionInfoSizeW"], 2);
    EXPECT_EQ(m_calls.loads.size(), 1u);

    m_calls.entriesExist = true;
    // Taken just before the call, since other tests may already have raised the counter.
    const int before = g_sizeCalls;
    EXPECT_EQ(library.getFileVersionInfoSize(u"a.dll", &handle), 123u);
    EXPECT_EQ(g_sizeCalls, before + 1);
}

TEST_F(KVersionLibraryTest, NothingToFreeWhenNeverLoaded)
{
    {
        // Created and destroyed without being used, so there is no handle to give back.
        KVersionLibrary library;
    }
    EXPECT_TRUE(m_calls.frees.empty());
    EXPECT_TRUE(m_calls.loads.empty());
}

} // namespace
