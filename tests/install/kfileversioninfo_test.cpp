#include "install/kfileversioninfo.h"

#include "platform/calls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// What the replaced version functions answer and what they were asked.
struct VersionScript
{
    std::uint32_t size = 0;
    std::uint32_t handle = 0;
    bool infoSucceeds = true;
    std::vector<unsigned char> block; // copied into the caller's buffer
    struct Answer
    {
        std::ptrdiff_t offset; // from the block's start
        std::uint32_t length;
    };
    std::map<std::u16string, Answer> answers;

    int sizeCalls = 0;
    int infoCalls = 0;
    std::uint32_t handlePassed = 0;
    std::uint32_t sizePassed = 0;
    std::vector<std::u16string> queries;
};

VersionScript *g_script = nullptr;

std::uint32_t PHOTOPLUGIN_SYSTEM_API scriptedSize(const char16_t *, std::uint32_t *handle)
{
    ++g_script->sizeCalls;
    *handle = g_script->handle;
    return g_script->size;
}

std::int32_t PHOTOPLUGIN_SYSTEM_API scriptedInfo(const char16_t *, std::uint32_t handle,
                                                 std::uint32_t size, void *data)
{
    ++g_script->infoCalls;
    g_script->handlePassed = handle;
    g_script->sizePassed = size;
    std::memcpy(data, g_script->block.data(), std::min<std::size_t>(size, g_script->block.size()));
    return g_script->infoSucceeds;
}

std::int32_t PHOTOPLUGIN_SYSTEM_API scriptedQuery(const void *block, const char16_t *subBlock,
                                                  void **value, std::uint32_t *length)
{
    g_script->queries.push_back(subBlock);
    const auto answer = g_script->answers.find(subBlock);
    if (answer == g_script->answers.end()) {
        *length = 0;
        return 0;
    }
    *value = const_cast<char *>(static_cast<const char *>(block)) + answer->second.offset;
    *length = answer->second.length;
    return 1;
}

// A version library whose entry points are the scripted functions.
class ScriptedCalls : public platform::Calls
{
public:
    std::u16string systemWow64Directory(std::size_t, std::uint32_t &error) override
    {
        error = 0;
        return u"sys";
    }
    platform::LibraryHandle loadLibrary(const std::u16string &) override { return &m_library; }
    platform::LibraryEntry libraryEntry(platform::LibraryHandle, const char *name) override
    {
        const std::string entry = name;
        if (entry == "GetFileVersionInfoSizeW")
            return reinterpret_cast<platform::LibraryEntry>(&scriptedSize);
        if (entry == "GetFileVersionInfoW")
            return reinterpret_cast<platform::LibraryEntry>(&scriptedInfo);
        return reinterpret_cast<platform::LibraryEntry>(&scriptedQuery);
    }
    void freeLibrary(platform::LibraryHandle) override {}

private:
    int m_library = 0;
};

// The process-wide version library resolves its entry points once, so the scripted library
// stays installed for the whole program (and past its end, when the record frees it).
void installScriptedLibrary()
{
    static platform::Calls *const calls = new ScriptedCalls;
    static platform::ScopedCalls *const scope = new platform::ScopedCalls(*calls);
    (void)scope;
}

// Little-endian UTF-16 bytes of text, without a NUL.
std::vector<unsigned char> utf16(const std::u16string &text)
{
    std::vector<unsigned char> bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return bytes;
}

const std::u16string kTranslation = u"\\VarFileInfo\\Translation";

class KFileVersionInfoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        installScriptedLibrary();
        g_script = &m_script;
        // A block of 64 bytes: a translation at 0 (language 0x0C0A, code page 0x04E4), texts
        // from 8 on.
        m_script.size = 64;
        m_script.handle = 42;
        m_script.block = {0x0A, 0x0C, 0xE4, 0x04, 0, 0, 0, 0};
        const std::vector<unsigned char> texts = utf16(std::u16string(u"value\0rest", 10));
        m_script.block.insert(m_script.block.end(), texts.begin(), texts.end());
        m_script.block.resize(64, 0);
        m_script.answers[kTranslation] = {0, 4};
    }
    void TearDown() override { g_script = nullptr; }

    VersionScript m_script;
};

TEST_F(KFileVersionInfoTest, NoVersionInformationMakesAnInvalidObject)
{
    m_script.size = 0;
    const KFileVersionInfo info(u"none.dll");
    std::u16string text = u"kept";
    EXPECT_FALSE(info.queryString(u"FileVersion", text));
    EXPECT_EQ(text, u"kept");
    EXPECT_EQ(m_script.infoCalls, 0);
    EXPECT_TRUE(m_script.queries.empty());
}

TEST_F(KFileVersionInfoTest, FailedReadMakesAnInvalidObject)
{
    m_script.infoSucceeds = false;
    m_script.answers[u"FileVersion"] = {8, 6};
    const KFileVersionInfo info(u"broken.dll");
    std::u16string text = u"kept";
    EXPECT_FALSE(info.queryString(u"FileVersion", text));
    EXPECT_EQ(text, u"kept");
    EXPECT_TRUE(m_script.queries.empty());
}

TEST_F(KFileVersionInfoTest, ReadsTheBlockWithTheSizeAndHandleOfTheSizeQuery)
{
    const KFileVersionInfo info(u"a.dll");
    EXPECT_EQ(m_script.sizeCalls, 1);
    EXPECT_EQ(m_script.infoCalls, 1);
    EXPECT_EQ(m_script.handlePassed, 42u);
    EXPECT_EQ(m_script.sizePassed, 64u);
    EXPECT_EQ(m_script.queries, std::vector<std::u16string>{kTranslation});
}

TEST_F(KFileVersionInfoTest, FullPathIsFoundByTheFirstQuery)
{
    m_script.answers[u"\\StringFileInfo\\0C0A04E4\\FileVersion"] = {8, 2};
    const KFileVersionInfo info(u"a.dll");
    std::u16string text;
    EXPECT_TRUE(info.queryString(u"\\StringFileInfo\\0C0A04E4\\FileVersion", text));
    EXPECT_EQ(text, u"value"); // up to the NUL, whatever length the query reports
    EXPECT_EQ(m_script.queries.size(), 2u);
}

TEST_F(KFileVersionInfoTest, OtherPathsGoBelowTheFirstTranslationsTable)
{
    m_script.answers[u"\\StringFileInfo\\0C0A04E4\\FileVersion"] = {8, 600};
    m_script.answers[u"\\StringFileInfo\\0C0A04E4\\\\Section\\Key"] = {20, 5};
    const KFileVersionInfo info(u"a.dll");
    std::u16string text;
    EXPECT_TRUE(info.queryString(u"FileVersion", text));
    EXPECT_EQ(text, u"value");
    EXPECT_TRUE(info.queryString(u"\\Section\\Key", text));
    EXPECT_EQ(text, u"rest");
    EXPECT_EQ(m_script.queries,
              (std::vector<std::u16string>{
                  kTranslation, u"FileVersion", u"\\StringFileInfo\\0C0A04E4\\FileVersion",
                  u"\\Section\\Key", u"\\StringFileInfo\\0C0A04E4\\\\Section\\Key"}));
}

TEST_F(KFileVersionInfoTest, NameFoundNowhereLeavesTheTextAlone)
{
    const KFileVersionInfo info(u"a.dll");
    std::u16string text = u"kept";
    EXPECT_FALSE(info.queryString(u"Missing", text));
    EXPECT_EQ(text, u"kept");
    EXPECT_EQ(m_script.queries.back(), u"\\StringFileInfo\\0C0A04E4\\Missing");
}

TEST_F(KFileVersionInfoTest, OnlyTheFirstTranslationCounts)
{
    m_script.block[4] = 0x09; // a second entry: 0x0409, code page 0x04B0
    m_script.block[5] = 0x04;
    m_script.block[6] = 0xB0;
    m_script.block[7] = 0x04;
    m_script.answers[kTranslation] = {0, 8};
    const KFileVersionInfo info(u"two.dll");
    std::u16string text;
    info.queryString(u"FileVersion", text);
    EXPECT_EQ(m_script.queries.back(), u"\\StringFileInfo\\0C0A04E4\\FileVersion");
}

TEST_F(KFileVersionInfoTest, WithoutATranslationTheTableIsZeros)
{
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present);
        m_script.queries.clear();
        if (present)
            m_script.answers[kTranslation] = {0, 2}; // too short for an entry
        else
            m_script.answers.erase(kTranslation);
        const KFileVersionInfo info(u"plain.dll");
        std::u16string text;
        EXPECT_FALSE(info.queryString(u"Comments", text));
        EXPECT_EQ(m_script.queries.back(), u"\\StringFileInfo\\00000000\\Comments");
    }
}

TEST_F(KFileVersionInfoTest, BlockTooSmallForATranslationEntry)
{
    m_script.size = 2;
    const KFileVersionInfo info(u"tiny.dll");
    std::u16string text;
    info.queryString(u"Comments", text);
    EXPECT_EQ(m_script.queries.back(), u"\\StringFileInfo\\00000000\\Comments");
}

TEST_F(KFileVersionInfoTest, TextStopsAtTheBlockEnd)
{
    std::fill(m_script.block.begin() + 8, m_script.block.end(), 'a');
    m_script.answers[u"\\Tail"] = {58, 1};
    m_script.answers[u"\\End"] = {64, 0};
    m_script.answers[u"\\Outside"] = {65, 0};
    const KFileVersionInfo info(u"a.dll");
    std::u16string text;
    EXPECT_TRUE(info.queryString(u"\\Tail", text));
    EXPECT_EQ(text, u"\u6161\u6161\u6161");
    EXPECT_TRUE(info.queryString(u"\\End", text));
    EXPECT_EQ(text, u"");
    text = u"kept";
    EXPECT_FALSE(info.queryString(u"\\Outside", text));
    EXPECT_EQ(text, u"kept");
}

TEST_F(KFileVersionInfoTest, PrefixedPathMustFitTheSubBlockBuffer)
{
    // The prefix takes 25 units; with the NUL, 234 units of path still fit in 260.
    const KFileVersionInfo info(u"a.dll");
    std::u16string text;
    const std::u16string fits(234, u'k');
    const std::u16string tooLong(235, u'k');
    info.queryString(fits, text);
    EXPECT_EQ(m_script.queries.back(), u"\\StringFileInfo\\0C0A04E4\\" + fits);
    m_script.queries.clear();
    text = u"kept";
    EXPECT_FALSE(info.queryString(tooLong, text));
    EXPECT_EQ(m_script.queries, std::vector<std::u16string>{tooLong});
    EXPECT_EQ(text, u"kept");
}

} // namespace
