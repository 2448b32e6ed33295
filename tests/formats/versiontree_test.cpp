/*
 * Builds version resources in memory and checks how findVersionValue and isWellFormedVersionTree
 * read them. A table of paths runs as a parameterised test against one shared sample tree, while
 * the other tests build small trees or damage copies of the sample to reach single layout rules.
 * The path, damage and truncation tests search heap copies of exactly the tree's size. Offsets in
 * a result count from the start of the tree, so a value found in a copy can be read from the
 * original.
 */
#include "versiontreebuilder.h"

#include "formats/bytesource.h"
#include "formats/versiontree.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using formats::versionlib::findVersionValue;
using formats::versionlib::isWellFormedVersionTree;
using formats::versionlib::VersionValue;

namespace {

// A copy of bytes in a heap block of exactly their size, so that a read past the end is caught
// by the sanitizers.
std::unique_ptr<unsigned char[]> exactCopy(const std::vector<unsigned char> &bytes)
{
    auto copy = std::make_unique<unsigned char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return copy;
}

// Reads up to a zero unit or the end of the tree and does not use value.length, so a wrong length
// shows in its own check and not as shortened text.
std::u16string textAt(const std::vector<unsigned char> &tree, const VersionValue &value)
{
    std::u16string text;
    for (std::size_t at = value.offset; at + 1 < tree.size(); at += 2) {
        const char16_t unit = formats::versionlib::loadU16(&tree[at]);
        if (!unit)
            break;
        text += unit;
    }
    return text;
}

const std::vector<unsigned char> &sampleTree()
{
    // Built once and shared, so a test that damages it must work on a copy. The last key puts @
    // and [ next to A to Z: folding case by setting bit 0x20 on every character would also turn @
    // (0x40) into the backquote (0x60) and [ (0x5B) into { (0x7B), which one of the path cases
    // rules out.
    static const std::vector<unsigned char> tree =
        buildVersionTree({{u"CompanyName", u"Example Company"},
                          {u"FileVersion", u"1.2.3.4"},
                          {u"Empty", u""},
                          {u"Repeated", u"first"},
                          {u"Repeated", u"second"},
                          {u"Back\\Slash", u"inside the key"},
                          {u"\u00dcmlaut", u"non-ASCII key"},
                          {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ@[", u"alphabet"}});
    return tree;
}

struct PathCase
{
    // Also names the test instance, so two rows must still differ after every character but
    // letters and digits has become an underscore.
    const char *name;
    std::u16string path;
    bool found;
    std::u16string text; // when found and the value is text
    std::uint32_t length;
};

// The answers of the system's VerQueryValueW, observed on the same tree.
const PathCase kPathCases[] = {
    {"full path", u"\\StringFileInfo\\040904B0\\FileVersion", true, u"1.2.3.4", 8},
    {"letter case is ignored", u"\\STRINGFILEINFO\\040904b0\\fileVERSION", true, u"1.2.3.4", 8},
    {"leading separator is optional", u"StringFileInfo\\040904B0\\FileVersion", true, u"1.2.3.4",
     8},
    {"doubled separators are skipped", u"\\\\StringFileInfo\\\\040904B0\\\\FileVersion", true,
     u"1.2.3.4", 8},
    {"trailing separators are skipped", u"\\StringFileInfo\\040904B0\\FileVersion\\\\", true,
     u"1.2.3.4", 8},
    {"empty text counts its NUL", u"\\StringFileInfo\\040904B0\\Empty", true, u"", 1},
    {"first of repeated keys", u"\\StringFileInfo\\040904B0\\Repeated", true, u"first", 6},
    {"every letter ignores case", u"\\StringFileInfo\\040904B0\\abcdefghijklmnopqrstuvwxyz@[", true,
     u"alphabet", 9},
    {"the characters beside the letters keep their case",
     u"\\StringFileInfo\\040904B0\\abcdefghijklmnopqrstuvwxyz`{",
     false,
     {},
     0},
    {"non-ASCII key in its own case", u"\\StringFileInfo\\040904B0\\\u00dcmlaut", true,
     u"non-ASCII key", 14},
    {"translation", u"\\VarFileInfo\\Translation", true, {}, 4},
    {"node without value", u"\\StringFileInfo", true, {}, 0},
    {"root", u"\\", true, {}, 52},
    {"empty path is the root", u"", true, {}, 52},
    {"separators only name the root", u"\\\\\\", true, {}, 52},
    {"prefix of a key", u"\\StringFileInfo\\040904B0\\File", false, {}, 0},
    {"key with extra text", u"\\StringFileInfo\\040904B0\\FileVersionX", false, {}, 0},
    {"below a value", u"\\StringFileInfo\\040904B0\\FileVersion\\x", false, {}, 0},
    {"string without its table", u"\\FileVersion", false, {}, 0},
    {"slash is no separator", u"/VarFileInfo/Translation", false, {}, 0},
    {"non-ASCII letters keep their case", u"\\StringFileInfo\\040904B0\\\u00fcmlaut", false, {}, 0},
    {"key holding a separator is out of reach",
     u"\\StringFileInfo\\040904B0\\Back\\Slash",
     false,
     {},
     0},
    {"missing table", u"\\StringFileInfo\\040704E4\\FileVersion", false, {}, 0},
};

class VersionTreePathTest : public testing::TestWithParam<PathCase>
{
};

TEST_P(VersionTreePathTest, AnswersAsTheSystemDoes)
{
    const PathCase &c = GetParam();
    const std::vector<unsigned char> &tree = sampleTree();
    const auto copy = exactCopy(tree);
    const std::optional<VersionValue> value = findVersionValue(copy.get(), tree.size(), c.path);
    ASSERT_EQ(value.has_value(), c.found);
    if (!value)
        return;
    EXPECT_EQ(value->length, c.length);
    EXPECT_EQ(value->offset % 4, 0u);
    // An empty text in the row means either no text value or the empty string. Length 1, the NUL
    // alone, marks the second, so that row is still compared.
    if (!c.text.empty() || c.length == 1) {
        EXPECT_EQ(textAt(tree, *value), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Paths, VersionTreePathTest, testing::ValuesIn(kPathCases),
                         [](const auto &instance) {
                             std::string name = instance.param.name;
                             for (char &c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(VersionTreeTest, RootValueFollowsTheKey)
{
    const auto value = findVersionValue(sampleTree().data(), sampleTree().size(), u"\\");
    ASSERT_TRUE(value);
    EXPECT_EQ(value->offset, 40u); // 6 bytes of header, "VS_VERSION_INFO" and NUL, padding
}

TEST(VersionTreeTest, ChildrenFollowTheValueMeasuredByItsType)
{
    // A text value's length counts UTF-16 units, a binary one's bytes: with 8 bytes of value and
    // a declared length of 4, the child is found after a text value only.
    for (const std::uint16_t type : {std::uint16_t(1), std::uint16_t(2), std::uint16_t(0)}) {
        // The value "abc" with its NUL takes 8 bytes. As text, the declared 4 units span all of
        // them and B follows. As binary, 4 bytes end in front of the "c", so the unit 0x63 stands
        // where a child's header is expected. C is expected for each type, as A's own length field
        // leads to it.
        TreeNode a = textNode(u"A", u"abc");
        a.type = type;
        a.valueLength = 4;
        a.children = {textNode(u"B", u"b")};
        TreeNode root = binaryNode(u"VS_VERSION_INFO", std::vector<unsigned char>(52, 0));
        root.children = {a, textNode(u"C", u"c")};
        const std::vector<unsigned char> tree = buildTree(root);
        SCOPED_TRACE(type);
        EXPECT_EQ(findVersionValue(tree.data(), tree.size(), u"\\a\\b").has_value(), type != 0);
        EXPECT_TRUE(findVersionValue(tree.data(), tree.size(), u"\\C"));
    }
}

// A string whose type field says binary: its declared length counts UTF-16 units, so the bytes
// after the first half of its text are no children, and the tree stays well formed. A binary
// node whose children do start with a node keeps them.
TEST(VersionTreeTest, StringTypedBinaryHasNoChildren)
{
    TreeNode company = textNode(u"CompanyName", u"Example Company");
    company.type = 0;
    // Taken as bytes, 16 would end the value after "Example ", and "Company" would stand where
    // children start. Its first unit, 0x43, would then claim a node of 67 bytes in the 16 that
    // remain.
    company.valueLength = 16; // UTF-16 units, as written for text
    TreeNode table = blockNode(u"040904B0", {company, textNode(u"FileVersion", u"1")});
    TreeNode root = binaryNode(u"VS_VERSION_INFO", std::vector<unsigned char>(52, 0));
    root.children = {blockNode(u"StringFileInfo", {table})};
    const std::vector<unsigned char> tree = buildTree(root);
    EXPECT_TRUE(isWellFormedVersionTree(tree.data(), tree.size()));
    const auto value =
        findVersionValue(tree.data(), tree.size(), u"\\StringFileInfo\\040904B0\\CompanyName");
    ASSERT_TRUE(value);
    EXPECT_FALSE(value->block);
    EXPECT_FALSE(value->text);
    EXPECT_EQ(value->end - value->offset, 32u); // the text and its NUL
    EXPECT_TRUE(
        findVersionValue(tree.data(), tree.size(), u"\\StringFileInfo\\040904B0\\FileVersion"));
    EXPECT_TRUE(findVersionValue(tree.data(), tree.size(), u"\\StringFileInfo")->block);
}

TEST(VersionTreeTest, ValueLengthIsCutToItsNode)
{
    TreeNode big = textNode(u"Big", u"xy");
    // 0x7000 units would be 57344 bytes in a tree of 62. The text starts at 56, after 40 bytes for
    // the root's header and key and 16 for Big's, so at most 3 units fit: 56 + 3 * 2 = 62.
    big.valueLength = 0x7000;
    TreeNode root = binaryNode(u"VS_VERSION_INFO", {});
    root.children = {big};
    const std::vector<unsigned char> tree = buildTree(root);
    const auto copy = exactCopy(tree);
    const auto value = findVersionValue(copy.get(), tree.size(), u"\\Big");
    ASSERT_TRUE(value);
    EXPECT_LE(value->offset + value->length * 2, tree.size());
    EXPECT_TRUE(isWellFormedVersionTree(copy.get(), tree.size()));
}

TEST(VersionTreeTest, ChildOfLengthZeroEndsTheList)
{
    TreeNode root = binaryNode(u"VS_VERSION_INFO", {});
    root.children = {textNode(u"A", u"a"), textNode(u"B", u"b")};
    std::vector<unsigned char> tree = buildTree(root);
    const auto a = findVersionValue(tree.data(), tree.size(), u"\\A");
    ASSERT_TRUE(a);
    const std::size_t b = a->offset + 4; // A's value "a" and NUL end on a multiple of 4
    // Clears B's length field, at 56 in this tree. B's key and value remain behind it, so finding
    // B would mean that the list was read on past the zero.
    tree[b] = tree[b + 1] = 0;
    EXPECT_TRUE(isWellFormedVersionTree(tree.data(), tree.size()));
    EXPECT_TRUE(findVersionValue(tree.data(), tree.size(), u"\\A"));
    EXPECT_FALSE(findVersionValue(tree.data(), tree.size(), u"\\B"));
}

TEST(VersionTreeTest, MalformedTreesAreRejectedAndSearchedSafely)
{
    const std::vector<unsigned char> &good = sampleTree();
    const auto company =
        findVersionValue(good.data(), good.size(), u"\\StringFileInfo\\040904B0\\CompanyName");
    ASSERT_TRUE(company);
    const std::size_t node = company->offset - 32; // header and "CompanyName" with NUL
    // Guards the offset above: if the layout changed, the damage below would land on something
    // other than the length field of CompanyName.
    ASSERT_EQ(formats::versionlib::loadU16(&good[node + 6]), u'C');

    struct Damage
    {
        const char *name;
        std::size_t at;
        std::uint16_t value;
    };
    // Each row replaces one 16-bit length. 5 and 4 are less than the 6 bytes of a header, and 12
    // leaves room for three units of the key, "Com", but not for a NUL.
    const Damage damages[] = {
        {"root longer than the buffer", 0, static_cast<std::uint16_t>(good.size() + 2)},
        {"root shorter than a header", 0, 5},
        {"child longer than its parent", node, 0xFFF0},
        {"child shorter than a header", node, 4},
        {"child key without its NUL", node, 12},
    };
    for (const Damage &damage : damages) {
        SCOPED_TRACE(damage.name);
        std::vector<unsigned char> tree = good;
        tree[damage.at] = static_cast<unsigned char>(damage.value & 0xFF);
        tree[damage.at + 1] = static_cast<unsigned char>(damage.value >> 8);
        const auto copy = exactCopy(tree);
        EXPECT_FALSE(isWellFormedVersionTree(copy.get(), tree.size()));
        EXPECT_FALSE(
            findVersionValue(copy.get(), tree.size(), u"\\StringFileInfo\\040904B0\\CompanyName"));
        // The result is left open, since the damage may lie in another branch; the call is made
        // for its reads in the exact copy.
        findVersionValue(copy.get(), tree.size(), u"\\VarFileInfo\\Translation");
    }
}

TEST(VersionTreeTest, EveryTruncationStaysInside)
{
    const std::vector<unsigned char> &good = sampleTree();
    // The root's length field still states the full size, so every shorter buffer is too small for
    // it, and below 2 bytes the field itself is incomplete. The search results are ignored, as
    // only the reads matter.
    for (std::size_t size = 0; size < good.size(); ++size) {
        const auto copy = exactCopy(
            std::vector<unsigned char>(good.begin(), good.begin() + std::ptrdiff_t(size)));
        EXPECT_FALSE(isWellFormedVersionTree(copy.get(), size)) << size;
        for (const PathCase &c : kPathCases)
            findVersionValue(copy.get(), size, c.path);
    }
}

TEST(VersionTreeTest, DeepNestingNeedsNoRecursion)
{
    TreeNode node = textNode(u"", u"");
    // Each level takes 8 bytes, a 6-byte header and the NUL of an empty key, and the innermost
    // node 10, which makes 7000 * 8 + 10 = 56010. The 16-bit length fields allow at most 8190
    // levels. The builder does recurse once per level, so more depth also needs more stack here.
    for (int depth = 0; depth < 7000; ++depth) {
        TreeNode parent = blockNode(u"", {});
        // Moved in, because passing the node in blockNode's braces would copy the whole chain
        // built so far at each level.
        parent.children.push_back(std::move(node));
        node = std::move(parent);
    }
    const std::vector<unsigned char> tree = buildTree(node);
    ASSERT_LE(tree.size(), 0xFFFFu);
    EXPECT_TRUE(isWellFormedVersionTree(tree.data(), tree.size()));
}

} // namespace
