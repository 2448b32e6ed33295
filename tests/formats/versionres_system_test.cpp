// Our PE reader and version tree against the system's version library: the same files and
// blocks, the same sub-block paths, the same answers.
#include "pecorruption.h"
#include "versionfixtures.h"
#include "versiontreebuilder.h"

#include "formats/bytesource.h"
#include "formats/versioninfo.h"

#include <gtest/gtest.h>

#include <windows.h>

using formats::versionlib::MemorySource;

namespace {

// Paths that a block does not hold are useful too, because both sides must then fail alike. '@'
// and '`', like '[' and '{', differ by 0x20 just as 'A' and 'a' do, so folding that merely flips
// that bit would wrongly match them. The Kelvin sign and the dotted and dotless i probe folding
// beyond ASCII.
const std::u16string kPaths[] = {
    u"",
    u"\\",
    u"\\\\\\",
    u"\\VarFileInfo\\Translation",
    u"\\varfileinfo\\TRANSLATION",
    u"VarFileInfo\\Translation",
    u"\\\\VarFileInfo\\\\Translation\\\\",
    u"\\VarFileInfo",
    u"\\VarFileInfo\\Translatio",
    u"/VarFileInfo/Translation",
    u"\\StringFileInfo",
    u"\\StringFileInfo\\040904B0",
    u"\\StringFileInfo\\040904B0\\FileVersion",
    u"\\StringFileInfo\\040904B0\\CompanyName",
    u"\\StringFileInfo\\040904b0\\fileversion",
    u"\\StringFileInfo\\\\040904B0\\FileVersion",
    u"\\StringFileInfo\\040904B0\\\\FileVersion",
    u"\\StringFileInfo\\040904B0\\FileVersion\\",
    u"\\StringFileInfo\\040904B0\\FileVersion\\x",
    u"\\StringFileInfo\\040904B0\\File",
    u"\\StringFileInfo\\040904B0\\FileVersionX",
    u"\\StringFileInfo\\040904B0\\Missing",
    u"\\StringFileInfo\\040904B0\\Empty",
    u"\\StringFileInfo\\040904B0\\Repeated",
    u"\\StringFileInfo\\040904B0\\Back\\Slash",
    u"\\StringFileInfo\\040904B0\\\u00dcmlaut",
    u"\\StringFileInfo\\040904B0\\\u00fcmlaut",
    u"\\StringFileInfo\\040904B0\\\u00dcMLAUT",
    u"\\StringFileInfo\\040904B0\\\u03a3igma",
    u"\\StringFileInfo\\040904B0\\\u03c3igma",
    u"\\StringFileInfo\\040904B0\\\u03a3IGMA",
    u"\\StringFileInfo\\040904B0\\EnglishOnly",
    u"\\StringFileInfo\\040704E4\\FileVersion",
    u"\\StringFileInfo\\040704e4\\FileVersion",
    u"\\StringFileInfo\\0C0A04E4\\FileVersion",
    u"\\StringFileInfo\\0c0a04e4\\OriginalFilename",
    u"\\StringFileInfo\\00000000\\Comments",
    u"\\StringFileInfo\\040904B0\\\\Section\\Key",
    u"\\FileVersion",
    u"\\A",
    u"\\a\\b",
    u"\\A\\B\\",
    u"\\C",
    u"\\zZ@[",
    u"\\zz`{",
    u"\\ZZ@[",
    u"\\Kelvin\u212a",
    u"\\kelvink",
    u"\\KELVIN\u212a",
    u"\\i\u0130\u0131I",
    u"\\ii\u0131i",
    u"\\\uff41wide",
    u"\\\uff21WIDE",
};

// Every path, through the system's VerQueryValueW on one block and ours on the other.
void expectSameAnswers(const unsigned char *system, const unsigned char *ours)
{
    for (const std::u16string &path : kPaths) {
        // Narrowing keeps only the low byte of each unit, so a name beyond Latin-1 looks garbled
        // in the trace: U+212A shows as '*'. The lookup itself uses the full path.
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        void *systemValue = nullptr;
        // Both lengths start at the same odd value. If only one side writes its length on failure,
        // the comparison below shows it.
        UINT systemLength = 0xDEAD;
        // The cast relies on wchar_t being 16 bits wide on Windows, like char16_t.
        const BOOL systemFound = VerQueryValueW(system, reinterpret_cast<LPCWSTR>(path.c_str()),
                                                &systemValue, &systemLength);
        const void *ourValue = nullptr;
        std::uint32_t ourLength = 0xDEAD;
        const bool ourFound =
            formats::versionlib::queryVersionValue(ours, path, &ourValue, &ourLength);
        ASSERT_EQ(systemFound != 0, ourFound);
        EXPECT_EQ(systemLength, ourLength);
        if (ourFound) {
            // The two blocks lie at different addresses, so the values are compared by their
            // offset from the start of each block. That makes sense only once both sides have
            // found something.
            EXPECT_EQ(static_cast<const unsigned char *>(systemValue) - system,
                      static_cast<const unsigned char *>(ourValue) - ours);
        }
    }
}

// The size, the filled block and every path's answer, for one file holding bytes.
void expectSameReading(const std::filesystem::path &file, const std::vector<unsigned char> &bytes)
{
    // The system reads the file while our reader gets bytes, so both must hold the same content. A
    // copy that was not fully written is caught here.
    ASSERT_EQ(readBytes(file), bytes);
    const MemorySource source(bytes.data(), bytes.size());
    const std::wstring name = file.wstring();
    // Starts nonzero so that the check for 0 below proves the system has set it.
    DWORD handle = 77;
    const DWORD systemSize = GetFileVersionInfoSizeW(name.c_str(), &handle);
    ASSERT_EQ(systemSize, formats::versionlib::versionInfoSize(source));
    EXPECT_EQ(handle, 0u);
    // Size 0 means neither side found a version resource, so there is no block to fill or query.
    if (systemSize == 0)
        return;
    // Sixteen spare bytes follow each block. Comparing the whole buffers also covers what either
    // side writes past the size, and bytes left at 0xAA by only one of them.
    std::vector<unsigned char> system(systemSize + 16, 0xAA);
    std::vector<unsigned char> ours(systemSize + 16, 0xAA);
    ASSERT_TRUE(GetFileVersionInfoW(name.c_str(), 0, systemSize, system.data()));
    ASSERT_TRUE(formats::versionlib::copyVersionInfo(source, systemSize, ours.data()));
    EXPECT_EQ(system, ours);
    expectSameAnswers(system.data(), ours.data());
}

TEST(VersionResourceSystemTest, FixturesReadAlike)
{
    // "languages.dll" is left out: the system picks the version resource by the user's
    // language, ours takes the first.
    for (const char *name :
         {"one.dll", "one64.dll", "two.dll", "app.exe", "notranslation.dll", "noversion.dll"}) {
        SCOPED_TRACE(name);
        const std::vector<unsigned char> bytes = readBytes(versionFixture(name));
        // readBytes gives an empty vector for a file it cannot read. Without this check a missing
        // fixture could pass, with size 0 on both sides.
        ASSERT_FALSE(bytes.empty());
        expectSameReading(versionFixture(name), bytes);
    }
}

// A string's type field changed to 0 or 2.
TEST(VersionResourceSystemTest, CopiesWithOtherTypeFieldsReadAlike)
{
    // Has to outlive the loop, because the files are read by path and its destructor removes them.
    TemporaryDirectory directory;
    const std::vector<unsigned char> one = readBytes(versionFixture("one.dll"));
    const std::vector<std::vector<unsigned char>> copies = {
        withNodeType(one, u"CompanyName", 0),
        withNodeType(one, u"CompanyName", 2),
    };
    for (std::size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        // withNodeType returns an empty vector when it finds no such node, and the size check
        // catches that before a file is written.
        ASSERT_EQ(copies[i].size(), one.size());
        expectSameReading(directory.write("typed" + std::to_string(i) + ".dll", copies[i]),
                          copies[i]);
    }
}

TEST(VersionResourceSystemTest, DamagedCopiesReadAlike)
{
    TemporaryDirectory directory;
    int index = 0;
    for (const char *name : {"one.dll", "one64.dll"}) {
        for (const CorruptCopy &copy : corruptCopies(readBytes(versionFixture(name)))) {
            if (!copy.systemRejects)
                continue;
            SCOPED_TRACE(std::string(name) + ": " + copy.name);
            // The index runs on across both fixtures, so a copy never overwrites the file of an
            // earlier one.
            expectSameReading(directory.write(std::to_string(index++) + ".dll", copy.bytes),
                              copy.bytes);
        }
    }
}

TEST(VersionResourceSystemTest, BuiltTreesAnswerAlike)
{
    std::vector<std::vector<unsigned char>> trees;
    // Covers an empty value, a key that occurs twice, a key that contains the path separator, and
    // keys whose first letter folds beyond ASCII. Since answers are compared by offset, both sides
    // must also pick the same one of the two repeated nodes.
    trees.push_back(buildVersionTree({{u"FileVersion", u"1"},
                                      {u"Empty", u""},
                                      {u"Repeated", u"first"},
                                      {u"Repeated", u"second"},
                                      {u"Back\\Slash", u"x"},
                                      {u"\u00dcmlaut", u"u"},
                                      {u"\u03a3igma", u"s"}}));
    // One tree for each type value, which makes four trees with the one above. The type of node A
    // is the only thing that differs between these three.
    for (const std::uint16_t type : {std::uint16_t(0), std::uint16_t(1), std::uint16_t(2)}) {
        TreeNode a = textNode(u"A", u"abc");
        a.type = type;
        // "abc" with its NUL is four UTF-16 units. The field stays 4 under every type, so both
        // sides must read it alike to find the value and the child B behind it.
        a.valueLength = 4;
        a.children = {textNode(u"B", u"b")};
        // 52 bytes is the size of VS_FIXEDFILEINFO, the value a version resource's root carries.
        TreeNode root = binaryNode(u"VS_VERSION_INFO", std::vector<unsigned char>(52, 0));
        root.children = {a,
                         textNode(u"C", u"c"),
                         textNode(u"Zz@[", u"z"),
                         blockNode(u"Kelvin\u212a", {}),
                         textNode(u"I\u0130\u0131i", u"i"),
                         textNode(u"\uff21wide", u"w")};
        trees.push_back(buildTree(root));
    }
    for (std::size_t i = 0; i < trees.size(); ++i) {
        SCOPED_TRACE(i);
        // The system queries a copy of its own. The addresses differ, but the offsets that are
        // compared do not depend on them.
        const std::vector<unsigned char> system = trees[i];
        expectSameAnswers(system.data(), trees[i].data());
    }
}

} // namespace
