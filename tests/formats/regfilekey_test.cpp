// Reading one key of a .reg file against reading the whole file: every lookup on the way to the
// key, and the key's values, answer the same.
#include "formats/regfile.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace formats;

// What a lookup of the key at path in a user's hive gives.
struct Lookup
{
    formats::Win32Error error = formats::kErrorSuccess;
    std::vector<std::u16string> spelt;
    std::vector<std::tuple<std::u16string, std::uint32_t, std::vector<std::uint8_t>>> values;

    // Values compare as an ordered list, so the same values in a different order count as a
    // different answer.
    bool operator==(const Lookup &other) const
    {
        return std::tie(error, spelt, values) == std::tie(other.error, other.spelt, other.values);
    }
};

// Key ids belong to one tree, so the result holds only what can be compared between two trees: the
// error, the spelling of the names on the way, and the values copied out.
Lookup lookUp(const formats::regtree::Tree &tree, const std::u16string &path)
{
    Lookup lookup;
    formats::regtree::KeyId key = formats::regtree::kNoKey;
    lookup.error = formats::regtree::findKey(tree, formats::regtree::Hive::CurrentUser, {}, path,
                                             formats::regtree::View::Bits32, key, lookup.spelt);
    // Values are read only after success. A failed lookup leaves the list empty, and key is not
    // used as an id.
    if (lookup.error == formats::kErrorSuccess) {
        for (const formats::regtree::Value &value : tree.values(key))
            lookup.values.emplace_back(value.name, value.type, value.data);
    }
    return lookup;
}

// How a reading takes the file: in pieces of that many bytes (0: read where it lies), looking
// at lines of up to lineLimit bytes whole.
struct Pieces
{
    std::size_t piece;
    std::size_t lineLimit;
};

// Piece size and line limit vary independently: {7, 16} has lines that span several pieces within
// the limit, {64, 8} has pieces that hold more than a line may be looked at whole, and {1, 1} puts
// every byte at a border.
const Pieces kPieces[] = {{0, 64 << 10}, {1, 1},  {2, 3},          {5, 4},
                          {7, 16},       {64, 8}, {4096, 64 << 10}};

// The default budget is the largest std::size_t, so values are unlimited unless a caller says
// otherwise. valueName is only a view, so the caller's string must live until this returns.
formats::regfile::KeyReading readKey(const std::string &file,
                                     const std::vector<std::u16string> &way, const Pieces &pieces,
                                     formats::regfile::KeyRequest::Values values,
                                     std::u16string_view valueName, formats::regtree::Tree &tree,
                                     std::size_t budget = std::size_t(-1))
{
    // Piece 0 becomes the largest std::size_t, so no piece border falls inside the file.
    formats::regfile::MemoryReader reader(file, pieces.piece ? pieces.piece : std::size_t(-1));
    formats::regfile::KeyRequest request(u"HKEY_CURRENT_USER", way);
    request.values = values;
    request.valueName = valueName;
    request.valueBudget = budget;
    request.lineLimit = pieces.lineLimit;
    return formats::regfile::readKey(reader, request, tree);
}

// Every key on the way to path, and path itself, looked up in both trees; read in pieces of
// every size, the key's values all at once, none, and each one alone (and one that is absent).
void expectSameAnswers(const std::string &file, const std::u16string &path)
{
    formats::regtree::Tree whole;
    ASSERT_TRUE(formats::regfile::parse(file, u"HKEY_CURRENT_USER", whole));
    std::vector<std::u16string> way;
    ASSERT_EQ(formats::regtree::splitKeyPath(path, way), formats::kErrorSuccess);
    // The key need not exist: for a path the file removes, all holds the error and no values, and
    // each reading below must give that same error.
    const Lookup all = lookUp(whole, path);
    for (const Pieces &pieces : kPieces) {
        SCOPED_TRACE(testing::Message() << "pieces " << pieces.piece << ", " << pieces.lineLimit);
        formats::regtree::Tree wanted;
        ASSERT_TRUE(
            readKey(file, way, pieces, formats::regfile::KeyRequest::Values::All, {}, wanted)
                .header);
        std::u16string prefix;
        // Depth 0 is the root with an empty prefix. For A\B the lookups are "", "A" and "A\B"; an
        // empty way leaves the root alone.
        for (std::size_t depth = 0; depth <= way.size(); ++depth) {
            if (depth > 0)
                prefix += (depth > 1 ? u"\\" : u"") + way[depth - 1];
            const Lookup expected = lookUp(whole, prefix);
            const Lookup found = lookUp(wanted, prefix);
            EXPECT_EQ(found.error, expected.error) << depth;
            EXPECT_EQ(found.spelt, expected.spelt) << depth;
            // Values are compared only at the requested key. For the keys above it only the error
            // and the spelling must agree, since their values were not asked for.
            if (depth == way.size()) {
                EXPECT_TRUE(found == expected);
            }
        }

        // Within a budget the values are all there, or the reading says they are not.
        for (const std::size_t budget : {std::size_t(0), std::size_t(6), std::size_t(40)}) {
            formats::regtree::Tree few;
            const formats::regfile::KeyReading reading = readKey(
                file, way, pieces, formats::regfile::KeyRequest::Values::All, {}, few, budget);
            ASSERT_TRUE(reading.header);
            const Lookup found = lookUp(few, path);
            // Running out of budget may cost values, but never the key itself or the spelling of
            // its way.
            EXPECT_EQ(found.error, all.error) << budget;
            EXPECT_EQ(found.spelt, all.spelt) << budget;
            // An implication: a reading that calls its values complete must match the whole file
            // exactly, while an incomplete one may hold fewer.
            EXPECT_TRUE(!reading.valuesComplete || found == all) << budget;
            // Giving up is accepted only for a budget below 40 or a key with more than one value.
            // With budget 40 and a single value, the reading must be complete.
            EXPECT_TRUE(reading.valuesComplete || budget < 40 || all.values.size() > 1) << budget;
        }

        formats::regtree::Tree keys;
        ASSERT_TRUE(readKey(file, way, pieces, formats::regfile::KeyRequest::Values::None, {}, keys)
                        .header);
        const Lookup bare = lookUp(keys, path);
        EXPECT_EQ(bare.error, all.error);
        EXPECT_EQ(bare.spelt, all.spelt);
        EXPECT_TRUE(bare.values.empty());

        // The empty name is the key's default value, written @ in the file. It is asked for in
        // every case, whether or not the key has one.
        std::vector<std::u16string> names = {u"absent", u""};
        for (const auto &value : all.values) {
            names.push_back(std::get<0>(value));
            // The folded spelling asks for the same value in another case, so matching the name
            // must not depend on how the file spells it.
            names.push_back(formats::regtree::foldCase(std::get<0>(value)));
        }
        for (const std::u16string &name : names) {
            formats::regtree::Tree one;
            ASSERT_TRUE(
                readKey(file, way, pieces, formats::regfile::KeyRequest::Values::One, name, one)
                    .header);
            const Lookup found = lookUp(one, path);
            EXPECT_EQ(found.error, all.error);
            EXPECT_EQ(found.spelt, all.spelt);
            formats::regtree::KeyId key = formats::regtree::kNoKey;
            std::vector<std::u16string> spelt;
            // Without the key in the whole file there is no value to compare, and the error was
            // already checked above.
            if (formats::regtree::findKey(whole, formats::regtree::Hive::CurrentUser, {}, path,
                                          formats::regtree::View::Bits32, key,
                                          spelt) != formats::kErrorSuccess)
                continue;
            // The id found in the whole tree means nothing in this one, so the key is looked up
            // again here.
            formats::regtree::KeyId oneKey = formats::regtree::kNoKey;
            ASSERT_EQ(formats::regtree::findKey(one, formats::regtree::Hive::CurrentUser, {}, path,
                                                formats::regtree::View::Bits32, oneKey, spelt),
                      formats::kErrorSuccess);
            const std::optional<formats::regtree::Value> expected = whole.value(key, name);
            const std::optional<formats::regtree::Value> got = one.value(oneKey, name);
            // Fatal, because got is dereferenced below whenever expected holds a value.
            ASSERT_EQ(got.has_value(), expected.has_value());
            if (expected) {
                EXPECT_EQ(got->type, expected->type);
                EXPECT_EQ(got->data, expected->data);
            }
            // No more than the requested value may be stored; an absent name leaves none.
            EXPECT_LE(one.values(oneKey).size(), 1u);
        }
    }
}

// Must stay defined above kCases, whose strings are built from it during static initialisation, in
// the order of definition.
const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";

// No expected answer is stored, because the parse of the whole file supplies it.
struct KeyCase
{
    const char *name;
    std::string file;
    std::u16string path;
};

// A backslash at the end of a line carries hex data on to the next, so a bracketed line after it
// is data and not a section. The 256 letters are one more than a registry key name may have.
const KeyCase kCases[] = {
    {"values merged from sections",
     kHeader + "[HKEY_CURRENT_USER\\A\\B]\n\"x\"=\"1\"\n"
               "[HKEY_CURRENT_USER\\C]\n\"x\"=\"no\"\n"
               "[HKEY_CURRENT_USER\\a\\b]\n\"y\"=dword:2\n",
     u"A\\B"},
    {"first spelling on the way",
     kHeader + "[HKEY_CURRENT_USER\\aB\\Other]\n"
               "[HKEY_CURRENT_USER\\AB\\cd]\n\"v\"=\"1\"\n",
     u"ab\\CD"},
    {"a deeper section makes the key", kHeader + "[HKEY_CURRENT_USER\\A\\B\\C\\D]\n\"v\"=\"1\"\n",
     u"A\\B"},
    {"an ancestor removed and made again",
     kHeader + "[HKEY_CURRENT_USER\\A\\B]\n\"old\"=\"1\"\n[-HKEY_CURRENT_USER\\A]\n"
               "[HKEY_CURRENT_USER\\a\\b]\n\"new\"=\"2\"\n",
     u"A\\B"},
    {"the key removed at the end",
     kHeader + "[HKEY_CURRENT_USER\\A\\B]\n\"v\"=\"1\"\n"
               "[-HKEY_CURRENT_USER\\A\\B]\n",
     u"A\\B"},
    {"a sibling and a child removed",
     kHeader +
         "[HKEY_CURRENT_USER\\A\\B\\C]\n\"v\"=\"1\"\n[HKEY_CURRENT_USER\\A\\X]\n"
         "[-HKEY_CURRENT_USER\\A\\X]\n[-HKEY_CURRENT_USER\\A\\B\\C]\n[-HKEY_CURRENT_USER\\Q]\n",
     u"A\\B"},
    {"values removed and set again",
     kHeader + "[HKEY_CURRENT_USER\\A]\n\"v\"=\"1\"\n\"w\"=\"2\"\n\"V\"=-\n\"W\"=\"3\"\n@=\"d\"\n",
     u"A"},
    {"the root's values", kHeader + "[HKEY_CURRENT_USER]\n\"r\"=\"1\"\n[HKEY_CURRENT_USER\\A]\n",
     u""},
    {"hex data over lines in a section passed over",
     kHeader + "[HKEY_CURRENT_USER\\Other]\n\"h\"=hex:01,\\\n  [HKEY_CURRENT_USER\\A]\n"
               "\"not\"=\"a key line\"\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"1\"\n",
     u"A"},
    {"a doubled backslash goes on over an empty line",
     kHeader + "[HKEY_CURRENT_USER\\Other]\n\"h\"=hex:01\\\\\n\n[HKEY_CURRENT_USER\\A]\n"
               "\"eaten\"=\"1\"\n[HKEY_CURRENT_USER\\A]\n\"kept\"=\"2\"\n",
     u"A"},
    {"backslashes alone on the next line",
     kHeader + "[HKEY_CURRENT_USER\\Other]\n\"h\"=hex:01\\\\\n \\ \n\n[HKEY_CURRENT_USER\\A]\n"
               "\"eaten\"=\"1\"\n[HKEY_CURRENT_USER\\A]\n\"kept\"=\"2\"\n",
     u"A"},
    {"continued data of the key itself",
     kHeader + "[HKEY_CURRENT_USER\\A]\n\"h\"=hex:01,\\\n  02,\\\n  03\n", u"A"},
    {"sections Windows refuses",
     kHeader + "[HKEY_CURRENT_USER\\\\A]\n\"lead\"=\"1\"\n[HKEY_CURRENT_USER\\A\\" +
         std::string(256, 'n') +
         "]\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"1\"\n[HKEY_LOCAL_MACHINE\\A]\n"
         "\"machine\"=\"1\"\n[HKEY_CURRENT_USER\\A\n\"broken\"=\"1\"\n",
     u"A"},
    {"a name that folds beyond ASCII",
     kHeader + "[HKEY_CURRENT_USER\\\xC3\xA4rger]\n\"v\"=\"1\"\n[HKEY_CURRENT_USER\\\xC3\x84RGER]\n"
               "\"w\"=\"2\"\n",
     u"\u00c4rger"},
    {"malformed UTF-8 in a section passed over",
     kHeader + "[HKEY_CURRENT_USER\\B]\n\"\xFF\"=\"\xE6\\\n[HKEY_CURRENT_USER\\A]\n\"v\"=\"1\"\n",
     u"A"},
    {"comments, blanks and carriage returns",
     kHeader + "; [HKEY_CURRENT_USER\\A]\r\n \t[HKEY_CURRENT_USER\\A] \r\n\t\"v\"=\"1\" \r\n",
     u"A"},
    {"REGEDIT4", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"s\"=hex(2):41,42,00\n", u"A"},
};

TEST(RegFileKey, AnswersAsTheWholeFile)
{
    for (const KeyCase &c : kCases) {
        SCOPED_TRACE(c.name);
        expectSameAnswers(c.file, c.path);
    }
}

TEST(RegFileKey, AnswersAsTheWholeFileInUtf16)
{
    for (const KeyCase &c : kCases) {
        SCOPED_TRACE(c.name);
        // The same text widened unit for byte (so only its ASCII cases mean the same).
        std::string wide = "\xFF\xFE";
        // Each byte becomes a little-endian unit after the byte order mark: 'A' turns into 41 00.
        // The UTF-8 bytes C3 A4 become two characters, so that name no longer matches its path,
        // yet both readings must still agree. Odd piece sizes also cut units in half.
        for (const char byte : c.file) {
            wide += byte;
            wide += '\0';
        }
        expectSameAnswers(wide, c.path);
    }
}

TEST(RegFileKey, RejectsTextWithoutHeader)
{
    formats::regtree::Tree tree;
    EXPECT_FALSE(
        formats::regfile::parseKey("[HKEY_CURRENT_USER\\A]\n", u"HKEY_CURRENT_USER", {u"A"}, tree));
    // A refused text must leave no keys behind under the root.
    EXPECT_TRUE(tree.children(formats::regtree::kRootKey).empty());
}

} // namespace
