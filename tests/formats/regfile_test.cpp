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
    regtree::Tree root;
    std::vector<std::u16string> way;
    if (wantedOnly) {
        if (c.machine || regtree::splitKeyPath(c.key, way) != kErrorSuccess)
            return;
        ASSERT_TRUE(regfile::parseKey(c.file, u"HKEY_CURRENT_USER", way, root));
    } else {
        ASSERT_TRUE(
            regfile::parse(c.file, c.machine ? u"HKEY_LOCAL_MACHINE" : u"HKEY_CURRENT_USER", root));
    }
    if (c.machine)
        regtree::addMachineViewKeys(root);
    regtree::KeyId key = regtree::kNoKey;
    std::vector<std::u16string> path;
    const regtree::View view =
        c.view & kKeyWow64_64Key ? regtree::View::Bits64 : regtree::View::Bits32;
    ASSERT_EQ(regtree::findKey(root,
                               c.machine ? regtree::Hive::LocalMachine : regtree::Hive::CurrentUser,
                               {}, c.key, view, key, path),
              c.openError);
    if (c.openError != kErrorSuccess)
        return;
    std::vector<std::uint8_t> buffer(c.capacity + 8, 0xAA);
    std::uint32_t size = c.capacity;
    std::uint32_t type = 0xDEAD;
    ASSERT_EQ(regtree::readValue(root.value(key, c.value), buffer.data(), size, type),
              c.queryError);
    if (c.queryError == kErrorSuccess) {
        EXPECT_EQ(type, c.type);
        ASSERT_EQ(size, c.data.size());
        EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + std::ptrdiff_t(size)),
                  c.data);
        for (std::size_t i = 0; i < c.after.size(); ++i)
            EXPECT_EQ(buffer[size + i], c.after[i]) << "byte " << i << " after the value";
    } else if (c.queryError == kErrorMoreData) {
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(buffer[0], 0xAA) << "a failed read must leave the buffer alone";
    }
}

TEST_P(RegFileCases, ReadsAsWindowsWould)
{
    for (const bool wantedOnly : {false, true}) {
        SCOPED_TRACE(wantedOnly ? "the wanted key only" : "the whole file");
        readCase(GetParam(), wantedOnly);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RegFileCases, testing::ValuesIn(regcases::cases()),
                         [](const testing::TestParamInfo<regcases::Case> &instance) {
                             return std::string(instance.param.name);
                         });

TEST(RegFile, RejectsTextWithoutHeader)
{
    regtree::Tree root;
    EXPECT_FALSE(regfile::parse("", u"HKEY_LOCAL_MACHINE", root));
    EXPECT_FALSE(regfile::parse("[HKEY_LOCAL_MACHINE\\Software]\n", u"HKEY_LOCAL_MACHINE", root));
    EXPECT_FALSE(regfile::parse(" REGEDIT4\n", u"HKEY_LOCAL_MACHINE", root));
    // UTF-16 big-endian is not a format the editor writes.
    EXPECT_FALSE(regfile::parse(std::string("\xFE\xFF\0R\0E\0G", 8), u"HKEY_LOCAL_MACHINE", root));
    EXPECT_TRUE(root.children(regtree::kRootKey).empty());
}

TEST(RegFile, KeepsFirstSpellingAndMergesSections)
{
    regtree::Tree root;
    ASSERT_TRUE(regfile::parse(regcases::version5("[HKEY_LOCAL_MACHINE\\Software\\Torvanel]\n"
                                                  "\"A\"=\"1\"\n"
                                                  "[hkey_local_machine\\SOFTWARE\\TORVANEL]\n"
                                                  "\"B\"=\"2\"\n"),
                               u"HKEY_LOCAL_MACHINE", root));
    regtree::KeyId key = regtree::kNoKey;
    std::vector<std::u16string> path;
    ASSERT_EQ(regtree::findKey(root, regtree::Hive::LocalMachine, {}, u"software\\torvanel",
                               regtree::View::Bits64, key, path),
              kErrorSuccess);
    EXPECT_EQ(path, (std::vector<std::u16string>{u"Software", u"Torvanel"}));
    EXPECT_EQ(root.values(key).size(), 2u);
}

TEST(RegFile, SkipsKeysWindowsWouldRefuse)
{
    const std::string ok255(255, 'k');
    const std::string long256(256, 'k');
    std::string deep = "[HKEY_LOCAL_MACHINE";
    for (int i = 0; i < 513; ++i)
        deep += "\\d";
    const std::string body = "[HKEY_LOCAL_MACHINE\\" + ok255 + "]\n\"V\"=\"1\"\n" +
                             "[HKEY_LOCAL_MACHINE\\" + long256 + "]\n\"V\"=\"1\"\n" + deep +
                             "]\n\"V\"=\"1\"\n";
    regtree::Tree root;
    ASSERT_TRUE(regfile::parse(regcases::version5(body), u"HKEY_LOCAL_MACHINE", root));
    ASSERT_EQ(root.children(regtree::kRootKey).size(), 1u);
    EXPECT_EQ(root.name(root.children(regtree::kRootKey).front()).size(), 255u);
}

TEST(RegFile, HandlesTheDeepestTreeWindowsAllows)
{
    std::string deep = "[HKEY_LOCAL_MACHINE";
    for (std::size_t i = 0; i < regtree::kMaxKeyDepth; ++i)
        deep += "\\d";
    regtree::Tree root;
    ASSERT_TRUE(
        regfile::parse(regcases::version5(deep + "]\n\"V\"=\"1\"\n"), u"HKEY_LOCAL_MACHINE", root));
    regtree::KeyId key = regtree::kRootKey;
    std::size_t depth = 0;
    while (!root.children(key).empty()) {
        key = root.children(key).front();
        ++depth;
    }
    EXPECT_EQ(depth, regtree::kMaxKeyDepth);
    EXPECT_TRUE(root.value(key, u"v"));
}

TEST(RegTree, PathRules)
{
    std::vector<std::u16string> names;
    EXPECT_EQ(regtree::splitKeyPath(u"\\Software", names), kErrorBadPathname);
    ASSERT_EQ(regtree::splitKeyPath(u"Software\\\\Torvanel\\", names), kErrorSuccess);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Software", u"Torvanel"}));
    ASSERT_EQ(regtree::splitKeyPath(u"", names), kErrorSuccess);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(regtree::splitKeyPath(std::u16string(256, u'k'), names), kErrorFileNotFound);
}

TEST(RegTree, CaseFoldingBeyondAscii)
{
    EXPECT_TRUE(regtree::equalNames(u"B\u00fcro", u"B\u00dcRO"));
    EXPECT_TRUE(regtree::equalNames(u"\u0434\u043e\u043c", u"\u0414\u041e\u041c"));
    EXPECT_TRUE(regtree::equalNames(u"\u0105", u"\u0104"));
    EXPECT_FALSE(regtree::equalNames(u"a", u"b"));
    EXPECT_FALSE(regtree::equalNames(u"ab", u"a"));
}

TEST(RegTree, ValuesLeaveOutARemovedOne)
{
    regtree::Tree tree;
    const regtree::KeyId key = tree.addChild(regtree::kRootKey, u"Key");
    for (const char16_t *name : {u"a", u"B", u"c"})
        tree.setValue(key, name, kRegSz, {});
    ASSERT_TRUE(tree.removeValue(key, u"b"));
    std::vector<std::u16string> names;
    for (const regtree::Value &value : tree.values(key))
        names.push_back(value.name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"a", u"c"}));
}

} // namespace
