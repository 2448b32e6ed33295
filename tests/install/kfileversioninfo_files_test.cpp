// KFileVersionInfo over the real version library: the build's own on Linux, the system's on
// Windows, on the fixtures and on damaged copies of them.
#include "formats/pecorruption.h"
#include "formats/versionfixtures.h"

#include "formats/utf.h"
#include "install/kfileversioninfo.h"
#include "platform/calls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace {

// The platform's own calls, counting the loads and resolutions on the way.
class CountingCalls : public platform::Calls
{
public:
    platform::LibraryHandle loadLibrary(const std::u16string &path) override
    {
        loads.push_back(path);
        return Calls::loadLibrary(path);
    }
    platform::LibraryEntry libraryEntry(platform::LibraryHandle library, const char *name) override
    {
        ++resolutions[name];
        return Calls::libraryEntry(library, name);
    }

    std::vector<std::u16string> loads;
    std::map<std::string, int> resolutions;
};

CountingCalls *g_calls = nullptr;

std::u16string text(const std::filesystem::path &file, const std::u16string &subBlock)
{
    const KFileVersionInfo info(file.u16string());
    std::u16string found = u"(nothing)";
    info.queryString(subBlock, found);
    return found;
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

class KFileVersionInfoFilesTest : public testing::Test
{
protected:
    // Installed before the process-wide version library is first used, and kept to the end
    // (the record frees the library at exit, through the same calls).
    static void SetUpTestSuite()
    {
        if (!g_calls) {
            g_calls = new CountingCalls;
            static platform::ScopedCalls *const scope = new platform::ScopedCalls(*g_calls);
            (void)scope;
        }
    }
};

TEST_F(KFileVersionInfoFilesTest, OneTranslation)
{
    for (const char *name : {"one.dll", "one64.dll"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path file = versionFixture(name);
        // A full sub-block path is found as it is.
        EXPECT_EQ(text(file, u"\\StringFileInfo\\040904B0\\FileVersion"), u"1.2.3.4");
        // Other paths below the first translation's table, joined as they are.
        EXPECT_EQ(text(file, u"CompanyName"), u"Example Company");
        EXPECT_EQ(text(file, u"\\CompanyName"), u"Example Company");
        EXPECT_EQ(text(file, u"companyname"), u"Example Company");
        EXPECT_EQ(text(file, u"Empty"), u"");
        EXPECT_EQ(text(file, u"Missing"), u"(nothing)");
        // Blocks and binary values are not text: the root's fixed information, the tables, the
        // translation entries (the question "/" of the configuration reader asks for "\\").
        for (const char16_t *path : {u"\\", u"\\\\", u"", u"\\StringFileInfo", u"\\VarFileInfo",
                                     u"\\VarFileInfo\\Translation"})
            EXPECT_EQ(text(file, path), u"(nothing)") << formats::utf16ToUtf8(path);
    }
}

// The library answers a string of the string table whatever its type field, and so does the
// module; the translation entries stay binary whatever theirs.
TEST_F(KFileVersionInfoFilesTest, TypeFieldOfAStringDoesNotMatter)
{
    TemporaryDirectory directory;
    const std::vector<unsigned char> one = readBytes(versionFixture("one.dll"));
    for (const std::uint16_t type : {std::uint16_t(0), std::uint16_t(2)}) {
        SCOPED_TRACE(type);
        const std::filesystem::path file = directory.write(
            "company" + std::to_string(type) + ".dll", withNodeType(one, u"CompanyName", type));
        EXPECT_EQ(text(file, u"CompanyName"), u"Example Company");
        EXPECT_EQ(text(file, u"\\StringFileInfo\\040904B0\\CompanyName"), u"Example Company");
    }
    const std::filesystem::path typed =
        directory.write("typed.dll", withNodeType(one, u"Translation", 1));
    EXPECT_EQ(text(typed, u"\\"), u"(nothing)");
    EXPECT_EQ(text(typed, u"\\VarFileInfo\\Translation"), u"(nothing)");
}

TEST_F(KFileVersionInfoFilesTest, TwoTranslationsUseTheFirst)
{
    const std::filesystem::path file = versionFixture("two.dll");
    EXPECT_EQ(text(file, u"FileVersion"), u"2.0 Deutsch");
    EXPECT_EQ(text(file, u"EnglishOnly"), u"(nothing)");
    EXPECT_EQ(text(file, u"\\StringFileInfo\\040904B0\\EnglishOnly"), u"only in English");
}

TEST_F(KFileVersionInfoFilesTest, ExecutableWithHexadecimalLettersInItsTable)
{
    EXPECT_EQ(text(versionFixture("app.exe"), u"OriginalFilename"), u"app.exe");
}

TEST_F(KFileVersionInfoFilesTest, NoTranslationTableMeansTableZero)
{
    EXPECT_EQ(text(versionFixture("notranslation.dll"), u"Comments"), u"no translation table");
}

TEST_F(KFileVersionInfoFilesTest, WithoutVersionResourceEverythingFails)
{
    TemporaryDirectory directory;
    for (const std::filesystem::path &file :
         {versionFixture("noversion.dll"), directory.path() / "auth.dll", directory.path()}) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(text(file, u"\\StringFileInfo\\040904B0\\FileVersion"), u"(nothing)");
        EXPECT_EQ(text(file, u"FileVersion"), u"(nothing)");
        EXPECT_EQ(text(file, u"\\"), u"(nothing)");
    }
}

TEST_F(KFileVersionInfoFilesTest, DamagedCopiesHaveNoVersionResource)
{
    TemporaryDirectory directory;
    for (const char *name : {"one.dll", "one64.dll"}) {
        int index = 0;
        for (const CorruptCopy &copy : corruptCopies(readBytes(versionFixture(name)))) {
#ifdef _WIN32
            // The system's reader is not safe on all of them.
            if (!copy.systemRejects)
                continue;
#endif
            SCOPED_TRACE(std::string(name) + ": " + copy.name);
            const std::filesystem::path file =
                directory.write(std::to_string(index++) + "-" + name, copy.bytes);
            EXPECT_EQ(text(file, u"\\StringFileInfo\\040904B0\\FileVersion"), u"(nothing)");
            EXPECT_EQ(text(file, u"CompanyName"), u"(nothing)");
        }
    }
}

TEST_F(KFileVersionInfoFilesTest, FileReplacedBetweenReadersIsReadAgain)
{
    // Each reader sees the file as it is when it reads it, however often the same file was
    // read before.
    TemporaryDirectory directory;
    const std::pair<const char *, const char16_t *> states[] = {{"one.dll", u"1.2.3.4"},
                                                                {"two.dll", u"2.0 Deutsch"},
                                                                {"noversion.dll", u"(nothing)"},
                                                                {"one.dll", u"1.2.3.4"}};
    for (const auto &[fixture, expected] : states) {
        SCOPED_TRACE(fixture);
        const std::filesystem::path file =
            directory.write("auth.dll", readBytes(versionFixture(fixture)));
        EXPECT_EQ(text(file, u"FileVersion"), expected);
        EXPECT_EQ(text(file, u"FileVersion"), expected);
    }
}

TEST_F(KFileVersionInfoFilesTest, LibraryIsLoadedOnceFromTheSystemDirectory)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(text(versionFixture("one.dll"), u"FileVersion"), u"1.2.3.4");
    ASSERT_EQ(g_calls->loads.size(), 1u);
    const std::string loaded = lower(std::filesystem::path(g_calls->loads[0]).string());
#ifdef _WIN32
    // A 32-bit program on 64-bit Windows: the WOW64 system directory.
    EXPECT_NE(loaded.find("\\syswow64\\version.dll"), std::string::npos) << loaded;
#else
    EXPECT_NE(loaded.find("/photoplugin/version.so"), std::string::npos) << loaded;
#endif
    EXPECT_EQ(g_calls->resolutions, (std::map<std::string, int>{{"GetFileVersionInfoSizeW", 1},
                                                                {"GetFileVersionInfoW", 1},
                                                                {"VerQueryValueW", 1}}));
}

} // namespace
