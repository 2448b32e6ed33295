#include "install/kfileversioninfo.h"

#include "formats/utf.h"
#include "formats/versioninfo.h"
#include "formats/versiontreebuilder.h"
#include "platform/calls.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// What the replaced version functions answer and what they were asked. The queries are answered
// from the block as the system's function answers them, unless an answer is given.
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
        // A block cut by a small size may claim more than it holds.
        if (g_script->size < 6 ||
            g_script->size < std::uint32_t(g_script->block[0] | g_script->block[1] << 8)) {
            *length = 0;
            return 0;
        }
        const void *found = nullptr;
        const bool ok = formats::versionlib::queryVersionValue(block, subBlock, &found, length);
        if (ok)
            *value = const_cast<void *>(found);
        return ok;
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

const std::u16string kTranslation = u"\\VarFileInfo\\Translation";

// A version tree with one translation (language 0x0C0A, code page 0x04E4) whose table holds the
// given values, and a second table of another translation.
std::vector<unsigned char> treeWith(std::vector<TreeNode> values,
                                    std::vector<unsigned char> translation = {0x0A, 0x0C, 0xE4,
                                                                              0x04})
{
    TreeNode root = binaryNode(u"VS_VERSION_INFO", std::vector<unsigned char>(52, 0xFE));
    root.children = {
        blockNode(u"StringFileInfo", {blockNode(u"0C0A04E4", std::move(values)),
                                      blockNode(u"040904B0", {textNode(u"Other", u"other")})}),
        blockNode(u"VarFileInfo", {binaryNode(u"Translation", std::move(translation))})};
    return buildTree(root);
}

class KFileVersionInfoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        installScriptedLibrary();
        g_script = &m_script;
        m_script.handle = 42;
        setBlock(treeWith({textNode(u"FileVersion", u"value"), textNode(u"Empty", u""),
                           blockNode(u"Section", {textNode(u"Key", u"rest")})}));
    }
    void TearDown() override { g_script = nullptr; }

    void setBlock(std::vector<unsigned char> block)
    {
        m_script.block = std::move(block);
        m_script.size = static_cast<std::uint32_t>(m_script.block.size());
    }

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
    EXPECT_EQ(m_script.sizePassed, m_script.block.size());
    EXPECT_EQ(m_script.queries, std::vector<std::u16string>{kTranslation});
}

TEST_F(KFileVersionInfoTest, FullPathIsFoundByTheFirstQuery)
{
    const KFileVersionInfo info(u"a.dll");
    std::u16string text;
    EXPECT_TRUE(info.queryString(u"\\StringFileInfo\\0C0A04E4\\FileVersion", text));
    EXPECT_EQ(text, u"value");
    EXPECT_EQ(m_script.queries.size(), 2u);
}

TEST_F(KFileVersionInfoTest, OtherPathsGoBelowTheFirstTranslationsTable)
{
    const KFileVersionInfo info(u"a.dll");
    std::u16string text;
    EXPECT_TRUE(info.queryString(u"FileVersion", text));
    EXPECT_EQ(text, u"value");
    EXPECT_TRUE(info.queryString(u"\\Section\\Key", text));
    EXPECT_EQ(text, u"rest");
    EXPECT_TRUE(info.queryString(u"Empty", text));
    EXPECT_EQ(text, u"");
    EXPECT_EQ(m_script.queries,
              (std::vector<std::u16string>{
                  kTranslation, u"FileVersion", u"\\StringFileInfo\\0C0A04E4\\FileVersion",
                  u"\\Section\\Key", u"\\StringFileInfo\\0C0A04E4\\\\Section\\Key", u"Empty",
                  u"\\StringFileInfo\\0C0A04E4\\Empty"}));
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
    // A second entry: 0x0409, code page 0x04B0, whose table holds "Other".
    setBlock(treeWith({}, {0x0A, 0x0C, 0xE4, 0x04, 0x09, 0x04, 0xB0, 0x04}));
    const KFileVersionInfo info(u"two.dll");
    std::u16string text = u"kept";
    EXPECT_FALSE(info.queryString(u"Other", text));
    EXPECT_EQ(m_script.queries.back(), u"\\StringFileInfo\\0C0A04E4\\Other");
}

TEST_F(KFileVersionInfoTest, WithoutATranslationTheTableIsZeros)
{
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present);
        m_script.queries.clear();
        if (present)
            setBlock(treeWith({}, {0x0A, 0x0C})); // too short for an entry
        else
            m_script.answers[kTranslation] = {0, 0};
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

// A string of the string table answers whatever its type field, as the system reads it, and
// only as far as its node declares it (in UTF-16 units, never past the node); blocks, the fixed
// information, the translation entries and answers that do not point at the value named are
// not text.
TEST_F(KFileVersionInfoTest, StringsAnswerWithinTheirLengthWhateverTheirType)
{
    // Text without its NUL, directly followed by the next node.
    TreeNode unterminated = textNode(u"Cut", u"abcd");
    unterminated.value.resize(8);
    TreeNode wordsAsBinary = binaryNode(u"Words", {'h', 0, 'i', 0, 0, 0});
    TreeNode longerThanItsNode = binaryNode(u"Long", {'x', 0, 'y', 0});
    longerThanItsNode.valueLength = 100;
    TreeNode otherType = textNode(u"Typed", u"t");
    otherType.type = 2;
    setBlock(treeWith(
        {unterminated, wordsAsBinary, longerThanItsNode, otherType, textNode(u"After", u"zzz")}));
    m_script.answers[u"\\Elsewhere"] = {0, 4};
    const KFileVersionInfo info(u"a.dll");
    for (const auto &[path, expected] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"Cut", u"abcd"}, {u"Words", u"hi"}, {u"Long", u"xy"}, {u"Typed", u"t"}}) {
        std::u16string text;
        EXPECT_TRUE(info.queryString(path, text)) << formats::utf16ToUtf8(path);
        EXPECT_EQ(text, expected);
    }
    for (const std::u16string &path :
         {std::u16string(u"\\"), std::u16string(u""), kTranslation,
          std::u16string(u"\\StringFileInfo"), std::u16string(u"\\StringFileInfo\\0C0A04E4"),
          std::u16string(u"\\Elsewhere")}) {
        std::u16string text = u"kept";
        EXPECT_FALSE(info.queryString(path, text)) << formats::utf16ToUtf8(path);
        EXPECT_EQ(text, u"kept");
    }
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
