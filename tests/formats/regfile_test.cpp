/*
 * Checks the registry file parser and the key tree it fills, first against a shared table of
 * cases, then with small texts written out here. A case is parsed into a tree, its key is looked
 * up with findKey and its value is copied out with readValue, each result being compared with the
 * one the table expects. Cases of a user's hive are read a second time through parseKey, which
 * must give the same answers. The remaining tests cover the header, merged sections, the limits on
 * names and depth, path splitting, name comparison and removed values.
 */
#include "formats/regfile.h"

#include "platform/regcases.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace platform;

class RegFileCases : public testing::TestWithParam<regcases::Case>
{
};

// Reads the case's key from the tree of its file: the whole file, or (wantedOnly) only what a
// lookup of that key of a user's hive needs.
void readCase(const regcases::Case &c, bool wantedOnly)
{
    formats::regtree::Tree root;
    std::vector<std::u16string> way;
    if (wantedOnly) {
        // Machine cases and paths that splitKeyPath refuses end here unchecked, as the reading of
        // the whole file covers them. The call also fills way, which parseKey needs below.
        if (c.machine || formats::regtree::splitKeyPath(c.key, way) != formats::kErrorSuccess)
            return;
        ASSERT_TRUE(formats::regfile::parseKey(c.file, u"HKEY_CURRENT_USER", way, root));
    } else {
        ASSERT_TRUE(formats::regfile::parse(
            c.file, c.machine ? u"HKEY_LOCAL_MACHINE" : u"HKEY_CURRENT_USER", root));
    }
    // Has to come between the parse and the lookup, so that findKey sees the added keys.
    if (c.machine)
        formats::regtree::addMachineViewKeys(root);
    formats::regtree::KeyId key = formats::regtree::kNoKey;
    std::vector<std::u16string> path;
    // Without the 64-bit flag the lookup uses the 32-bit view.
    const formats::regtree::View view =
        c.view & kKeyWow64_64Key ? formats::regtree::View::Bits64 : formats::regtree::View::Bits32;
    ASSERT_EQ(formats::regtree::findKey(root,
                                        c.machine ? formats::regtree::Hive::LocalMachine
                                                  : formats::regtree::Hive::CurrentUser,
                                        {}, c.key, view, key, path),
              c.openError);
    // An expected failure to open is a complete result; there is no key to read from.
    if (c.openError != formats::kErrorSuccess)
        return;
    // The buffer is 8 bytes longer than the capacity readValue is told, and the 0xAA filling shows
    // which bytes were written. With a capacity of 4 there are 12 bytes, the last 8 of which must
    // not be relied on by the reader.
    std::vector<std::uint8_t> buffer(c.capacity + 8, 0xAA);
    // Goes in as the capacity and comes back as the size of the value.
    std::uint32_t size = c.capacity;
    std::uint32_t type = 0xDEAD;
    ASSERT_EQ(formats::regtree::readValue(root.value(key, c.value), buffer.data(), size, type),
              c.queryError);
    // For errors other than a buffer that is too small, the code compared above is all there is to
    // check.
    if (c.queryError == formats::kErrorSuccess) {
        EXPECT_EQ(type, c.type);
        ASSERT_EQ(size, c.data.size());
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + std::ptrdiff_t(size)),
                  c.data);
        // These bytes follow the value directly, so the table can state whether something was
        // written behind it or the filling remains.
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(buffer[size + i], c.after[i]) << "byte " << i << " after the value";
    } else if (c.queryError == formats::kErrorMoreData) {
        // A buffer that is too small still yields the type and a size, so a caller can learn both
        // before it reads again.
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(buffer[0], 0xAA) << "a failed read must leave the buffer alone";
    }
}

TEST_P(RegFileCases, ReadsAsWindowsWould)
{
    for (const bool wantedOnly : {false, true}) {
        SCOPED_TRACE(wantedOnly ? "the wanted key only" : "the whole file");
        // A failed ASSERT inside readCase leaves only that function, so the other way of reading
        // still runs.
        readCase(GetParam(), wantedOnly);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RegFileCases, testing::ValuesIn(regcases::cases()),
                         [](const testing::TestParamInfo<regcases::Case> &instance) {
                             // Used unchanged, so the names in the table must be distinct and made
                             // of letters, digits and underscores.
                             return std::string(instance.param.name);
                         });

TEST(RegFile, RejectsTextWithoutHeader)
{
    formats::regtree::Tree root;
    EXPECT_FALSE(formats::regfile::parse("", u"HKEY_LOCAL_MACHINE", root));
    EXPECT_FALSE(
        formats::regfile::parse("[HKEY_LOCAL_MACHINE\\Software]\n", u"HKEY_LOCAL_MACHINE", root));
    // A single space before the header is enough for a refusal.
    EXPECT_FALSE(formats::regfile::parse(" REGEDIT4\n", u"HKEY_LOCAL_MACHINE", root));
    // UTF-16 big-endian is not a format the editor writes.
    EXPECT_FALSE(
        formats::regfile::parse(std::string("\xFE\xFF\0R\0E\0G", 8), u"HKEY_LOCAL_MACHINE", root));
    // All the calls above share this tree, so none of the refused texts may have left a key in it.
    EXPECT_TRUE(root.children(formats::regtree::kRootKey).empty());
}

TEST(RegFile, KeepsFirstSpellingAndMergesSections)
{
    formats::regtree::Tree root;
    ASSERT_TRUE(
        formats::regfile::parse(regcases::version5("[HKEY_LOCAL_MACHINE\\Software\\Torvanel]\n"
                                                   "\"A\"=\"1\"\n"
                                                   "[hkey_local_machine\\SOFTWARE\\TORVANEL]\n"
                                                   "\"B\"=\"2\"\n"),
                                u"HKEY_LOCAL_MACHINE", root));
    formats::regtree::KeyId key = formats::regtree::kNoKey;
    std::vector<std::u16string> path;
    ASSERT_EQ(formats::regtree::findKey(root, formats::regtree::Hive::LocalMachine, {},
                                        u"software\\torvanel", formats::regtree::View::Bits64, key,
                                        path),
              formats::kErrorSuccess);
    // The path holds the names as the tree stores them, from the first section, not as the lookup
    // or the second section spells them.
    EXPECT_EQ(path, (std::vector<std::u16string>{u"Software", u"Torvanel"}));
    EXPECT_EQ(root.values(key).size(), 2u);
}

TEST(RegFile, SkipsKeysWindowsWouldRefuse)
{
    // One name at the limit and one a single character above it.
    const std::string ok255(255, 'k');
    const std::string long256(256, 'k');
    std::string deep = "[HKEY_LOCAL_MACHINE";
    for (int i = 0; i < 513; ++i)
        deep += "\\d";
    const std::string body = "[HKEY_LOCAL_MACHINE\\" + ok255 + "]\n\"V\"=\"1\"\n" +
                             "[HKEY_LOCAL_MACHINE\\" + long256 + "]\n\"V\"=\"1\"\n" + deep +
                             "]\n\"V\"=\"1\"\n";
    formats::regtree::Tree root;
    ASSERT_TRUE(formats::regfile::parse(regcases::version5(body), u"HKEY_LOCAL_MACHINE", root));
    // Only the 255-character key may remain. If the section that is too deep had left even its
    // first level behind, the root would have two children.
    ASSERT_EQ(root.children(formats::regtree::kRootKey).size(), 1u);
    EXPECT_EQ(root.name(root.children(formats::regtree::kRootKey).front()).size(), 255u);
}

TEST(RegFile, HandlesTheDeepestTreeWindowsAllows)
{
    std::string deep = "[HKEY_LOCAL_MACHINE";
    for (std::size_t i = 0; i < formats::regtree::kMaxKeyDepth; ++i)
        deep += "\\d";
    formats::regtree::Tree root;
    ASSERT_TRUE(formats::regfile::parse(regcases::version5(deep + "]\n\"V\"=\"1\"\n"),
                                        u"HKEY_LOCAL_MACHINE", root));
    formats::regtree::KeyId key = formats::regtree::kRootKey;
    std::size_t depth = 0;
    // The file makes a single chain, so following the first child reaches the bottom, and the
    // steps counted are the depth without the root.
    while (!root.children(key).empty()) {
        key = root.children(key).front();
        ++depth;
    }
    EXPECT_EQ(depth, formats::regtree::kMaxKeyDepth);
    // The value was written as "V"; the lookup ignores case.
    EXPECT_TRUE(root.value(key, u"v"));
}

TEST(RegTree, PathRules)
{
    std::vector<std::u16string> names;
    EXPECT_EQ(formats::regtree::splitKeyPath(u"\\Software", names), formats::kErrorBadPathname);
    // Doubled and trailing backslashes produce no empty names.
    ASSERT_EQ(formats::regtree::splitKeyPath(u"Software\\\\Torvanel\\", names),
              formats::kErrorSuccess);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Software", u"Torvanel"}));
    // An empty path is valid and means no names. The vector still holds two from the call before,
    // so this also shows that it is cleared.
    ASSERT_EQ(formats::regtree::splitKeyPath(u"", names), formats::kErrorSuccess);
    EXPECT_TRUE(names.empty());
    // A name that is too long counts as a key that does not exist, not as a malformed path.
    EXPECT_EQ(formats::regtree::splitKeyPath(std::u16string(256, u'k'), names),
              formats::kErrorFileNotFound);
}

TEST(RegTree, CaseFoldingBeyondAscii)
{
    EXPECT_TRUE(formats::regtree::equalNames(u"B\u00fcro", u"B\u00dcRO"));
    EXPECT_TRUE(formats::regtree::equalNames(u"\u0434\u043e\u043c", u"\u0414\u041e\u041c"));
    EXPECT_TRUE(formats::regtree::equalNames(u"\u0105", u"\u0104"));
    EXPECT_FALSE(formats::regtree::equalNames(u"a", u"b"));
    // A name must not equal its own beginning.
    EXPECT_FALSE(formats::regtree::equalNames(u"ab", u"a"));
}

TEST(RegTree, ValuesLeaveOutARemovedOne)
{
    formats::regtree::Tree tree;
    const formats::regtree::KeyId key = tree.addChild(formats::regtree::kRootKey, u"Key");
    for (const char16_t *name : {u"a", u"B", u"c"})
        tree.setValue(key, name, formats::kRegSz, {});
    // Takes out the middle value under another spelling, so the walk below has to step over a gap
    // and keep the order of the rest.
    ASSERT_TRUE(tree.removeValue(key, u"b"));
    std::vector<std::u16string> names;
    for (const formats::regtree::Value &value : tree.values(key))
        names.push_back(value.name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a", u"c"}));
}

} // namespace
