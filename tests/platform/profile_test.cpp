/*
 * Runs a table of INI reads through several readers, then checks how reads follow a changing file.
 * A row holds the raw bytes of a file, the section and key asked for, the buffer capacity and the
 * expected UTF-16 answer. IniCaseTest gives it to the in-memory reader, then to the byte scan
 * where the bytes qualify, and last writes it to disk and reads it through the platform backend,
 * so a failure shows which layer disagrees. The ProfileTest cases do without the table and cover
 * missing files, odd paths, and files rewritten or removed between two reads.
 */
#include "formats/inireader.h"
#include "formats/utf.h"
#include "platform/calls.h"
#include "platform/profile.h"

#include "tempdir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <string>

namespace {

using namespace std::string_literals;

// Counted in UTF-16 units, not bytes. One unit goes to the closing zero, so the longest answer is
// 2047 characters; the rows about cutting are built from this constant and move with it.
constexpr std::size_t kCapacity = 2048;

// File bytes: UTF-16 with a byte order mark, optionally without it.
std::string utf16(std::u16string_view text, bool bigEndian = false, bool mark = true)
{
    std::string bytes = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const char16_t c : text) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        // The pair is built from a list of chars because half of an ASCII character is a zero
        // byte, which would end a C string. For example u'[' (0x005B) becomes 5B 00 in little
        // endian and 00 5B in big endian.
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

// Where a row holds: Both when the real profile function answers the same; Ours when only our
// reader does (Windows answers otherwise, see the comment of the row).
enum class Holds
{
    Both,
    Ours
};

// One read and its expected answer. Rows are brace-initialised in member order, so a new member
// belongs at the end with a default, and a row that sets holds has to spell out capacity too.
struct IniCase
{
    const char *name;
    std::string file;
    std::u16string section;
    std::u16string key;
    std::u16string expected;
    // Includes the closing zero: 3 reads "abc" as "ab", 1 has room for the zero alone, and 0 must
    // give an empty answer as well.
    std::size_t capacity = kCapacity;
    Holds holds = Holds::Both;
};

// Longer than kCapacity, so as a value it has to be cut; it also serves as an over-long name. Like
// kLongCut it must be defined above kCases, because objects of one source file are initialised in
// order and the rows copy from both.
const std::string kLong = std::string(3000, 'x');

// Forty sections "[S]", each with its number as k: more than an unstable sort of the section
// names leaves in their order (std::sort sorts up to 16 elements by insertion).
std::string manySectionsOfOneName()
{
    // The row using this asks for "s" and expects "0": the first section has to win although the
    // case of its name differs from the one asked.
    std::string file;
    for (int i = 0; i < 40; ++i)
        file += "[S]\nk=" + std::to_string(i) + "\n";
    return file;
}
// What a default buffer keeps of kLong: 2047 of its 3000 characters, the last unit being taken by
// the closing zero.
const std::u16string kLongCut = std::u16string(kCapacity - 1, u'x');

// A literal holding \0 needs the s suffix, as a plain one would end at its first zero byte and
// lose the rest of the file. Hex escapes swallow all hex digits that follow, so a letter from a to
// f right after one would become part of it. The quote rows at the buffer's edge belong together:
// 'ab' gives "ab" with capacity 4, but with capacity 3 one character more is dropped and "a" is
// left.
const IniCase kCases[] = {
    // Names.
    {"names ignore ASCII case", "[Support]\nJUXPDFStandalone=TRUE\n", u"support",
     u"juxpdfSTANDALONE", u"TRUE"},
    {"other letters keep their case", utf16(u"[\u00c4rger]\nk=v\n"), u"\u00e4rger", u"k", u""},
    {"only ASCII letters are folded", utf16(u"[\u00c4rger]\nk=v\n"), u"\u00c4RGER", u"K", u"v"},
    {"white space around names", "  [ Sec ]  \n\t key \t= v\n", u"Sec", u"key", u"v"},
    {"asked names are trimmed", "[Sec]\nkey=v\n", u" Sec\t", u"\vkey ", u"v"},
    {"SUB is white space", "[S]\n\x1Ak\x1A=\x1Av\x1A\n", u"S", u"k", u"v"},
    {"other control characters are text", "[S]\n\x01k=v\n", u"S", u"k", u""},
    {"Unicode spaces are text in names", utf16(u"[S]\n\u00a0k=v\n"), u"S", u"k", u""},
    {"Unicode spaces are text in values", utf16(u"[S]\nk=\u3000v\u3000\n"), u"S", u"k",
     u"\u3000v\u3000"},
    {"inner white space stays", "[S]\nmy key=a  b\n", u"S", u"my key", u"a  b"},
    {"white space around the value", "[S]\nk =\t v \t\n", u"S", u"k", u"v"},
    // Quotes.
    {"double quotes", "[S]\nk=\"quoted\"\n", u"S", u"k", u"quoted"},
    {"single quotes", "[S]\nk='single'\n", u"S", u"k", u"single"},
    {"spaces inside quotes stay", "[S]\nk=\" a \"\n", u"S", u"k", u" a "},
    {"white space outside quotes goes first", "[S]\nk=  \"a\"  \n", u"S", u"k", u"a"},
    {"one pair of quotes only", "[S]\nk=\"\"a\"\"\n", u"S", u"k", u"\"a\""},
    {"mismatched quotes stay", "[S]\nk=\"a'\n", u"S", u"k", u"\"a'"},
    {"lone quote stays", "[S]\nk=\"\n", u"S", u"k", u"\""},
    {"quote at one end stays", "[S]\nk=\"half\n", u"S", u"k", u"\"half"},
    {"empty quotes", "[S]\nk=\"\"\n", u"S", u"k", u""},
    {"quotes inside stay", "[S]\nk=\"a\"b\"\n", u"S", u"k", u"a\"b"},
    {"quotes around a key name are part of it", "[S]\n\"key\"=v\n", u"S", u"key", u""},
    {"quoted key name found with its quotes", "[S]\n\"key\"=v\n", u"S", u"\"key\"", u"v"},
    // Comments are not special.
    {"semicolon line is an entry", "[S]\n;k=v\n", u"S", u";k", u"v"},
    {"semicolon line hides nothing", "[S]\n;k=v\n", u"S", u"k", u""},
    {"hash line is an entry", "[S]\n#k=v\n", u"S", u"#k", u"v"},
    {"no comment after a value", "[S]\nk=v ; c # d\n", u"S", u"k", u"v ; c # d"},
    // Duplicates.
    {"first section of a name counts", "[S]\na=1\n[T]\n[s]\nb=2\na=3\n", u"S", u"b", u""},
    {"first section answers", "[S]\na=1\n[T]\n[s]\nb=2\na=3\n", u"S", u"a", u"1"},
    {"first of many sections of a name answers", manySectionsOfOneName(), u"s", u"k", u"0"},
    {"first key counts", "[S]\nk=1\nK=2\n", u"S", u"k", u"1"},
    {"an empty first key counts", "[S]\nk=\nk=2\n", u"S", u"k", u""},
    {"a key without = hides a later one", "[S]\nk\nk=2\n", u"S", u"k", u""},
    // Lines and "=".
    {"line without = reads empty", "[S]\nflag\n", u"S", u"flag", u""},
    {"blank lines are skipped", "[S]\n\n \t\n=v\n", u"S", u"", u"v"},
    {"first = splits", "[S]\nk=a=b\n", u"S", u"k", u"a=b"},
    {"empty key name", "[S]\nk=1\n=v\n", u"S", u"", u"v"},
    {"empty value", "[S]\nk=\nm=1\n", u"S", u"k", u""},
    {"missing key", "[S]\nk=v\n", u"S", u"m", u""},
    {"missing section", "[T]\nk=v\n", u"S", u"k", u""},
    {"empty file", "", u"S", u"k", u""},
    // Sections.
    {"entries before the first section", "k=top\n[S]\nk=s\n", u"", u"k", u"top"},
    {"asked blank section is the nameless one", "k=top\n[S]\n", u" ", u"k", u"top"},
    {"a [] section is hidden by the nameless one", "[]\nk=v\n", u"", u"k", u""},
    {"section name ends at the last ]", "[a]b]\nk=v\n", u"a]b", u"k", u"v"},
    {"not at the first ]", "[a]b]\nk=v\n", u"a", u"k", u""},
    {"text after ] is ignored", "[S] ; c\nk=v\n", u"S", u"k", u"v"},
    {"section line with =", "[x]=v\nk=in\n", u"x", u"k", u"in"},
    {"[ without ] is an entry", "[S]\n[x=v\n", u"S", u"[x", u"v"},
    {"after a broken section line", "[S]\n[T\nk=v\n", u"S", u"k", u"v"},
    {"section names are not unquoted", "[\"Q\"]\nk=v\n", u"Q", u"k", u""},
    // Line ends.
    {"CRLF", "[S]\r\nk=v\r\nm=w\r\n", u"S", u"m", u"w"},
    {"CR alone", "[S]\rk=v\rm=w\r", u"S", u"m", u"w"},
    {"no final newline", "[S]\nk=last", u"S", u"k", u"last"},
    {"VT and FF inside a value", "[S]\nk=a\vb\fc\n", u"S", u"k", u"a\vb\fc"},
    {"U+2028 ends no line", utf16(u"[S]\nk=a\u2028b\n"), u"S", u"k", u"a\u2028b"},
    // Zero characters.
    {"zero ends a value", "[S]\nk=a\0b\nm=c\n"s, u"S", u"k", u"a"},
    {"zero ends no line", "[S]\nk=a\0b\nm=c\n"s, u"S", u"m", u"c"},
    {"zero comes before the quotes", "[S]\nk=\"a\0b\"\n"s, u"S", u"k", u"\"a"},
    {"zero comes after the trimming", "[S]\nk=a \0b\n"s, u"S", u"k", u"a "},
    {"zero ends a key name", "[S]\nk\0x=v\n"s, u"S", u"k", u"v"},
    {"zero ends a section name", "[S\0x]\nk=v\n"s, u"S", u"k", u"v"},
    {"zero ends an asked name", "[S]\nk=v\n", u"S\0x"s, u"k\0y"s, u"v"},
    // Buffer size.
    {"long value is cut", "[S]\nk=" + kLong + "\n", u"S", u"k", kLongCut},
    {"quotes go before the cut", "[S]\nk=\"" + kLong + "\"\n", u"S", u"k", kLongCut},
    {"the cut keeps inner white space", "[S]\nk=" + std::string(kCapacity - 2, 'x') + "  y\n", u"S",
     u"k", std::u16string(kCapacity - 2, u'x') + u" "},
    {"unquoted value just fits", "[S]\nk=" + std::string(kCapacity - 1, 'x') + "\n", u"S", u"k",
     kLongCut},
    {"quoted value one short of the buffer", "[S]\nk=\"" + std::string(kCapacity - 2, 'x') + "\"\n",
     u"S", u"k", std::u16string(kCapacity - 2, u'x')},
    // The closing quote was never copied, yet a character is dropped in its place.
    {"quoted value that just fits loses one more",
     "[S]\nk=\"" + std::string(kCapacity - 1, 'x') + "\"\n", u"S", u"k",
     std::u16string(kCapacity - 2, u'x')},
    {"short quoted value that just fits", "[S]\nk='ab'\n", u"S", u"k", u"a", 3},
    {"quoted value that fits with its quote", "[S]\nk='ab'\n", u"S", u"k", u"ab", 4},
    {"capacity 3", "[S]\nk=abc\n", u"S", u"k", u"ab", 3},
    {"capacity 1", "[S]\nk=abc\n", u"S", u"k", u"", 1},
    {"capacity 0", "[S]\nk=abc\n", u"S", u"k", u"", 0},
    {"long names", "[" + kLong + "]\n" + kLong + "y=v\n", std::u16string(3000, u'X'),
     std::u16string(3000, u'x') + u"Y", u"v"},
    {"a very long line", "[S]\nk=" + std::string(100000, 'y') + "\nm=1\n", u"S", u"m", u"1"},
    // Encodings.
    {"UTF-8 with BOM", "\xEF\xBB\xBF[S]\nk=\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80\n", u"S", u"k",
     u"\u00e9\u65e5\U0001F600"},
    {"UTF-8 with BOM, names", "\xEF\xBB\xBF[\xC3\x84rger]\n\xE6\x97\xA5=v\n", u"\u00c4rger",
     u"\u65e5", u"v"},
    {"malformed UTF-8 with BOM", "\xEF\xBB\xBF[S]\nk=a\xFF\xC0\xAF\xED\xA0\x80\xE6\x97z\n", u"S",
     u"k", u"a\ufffd\ufffd\ufffd\ufffd\ufffd\ufffdz"},
    {"UTF-16LE with BOM", utf16(u"[S]\r\nk=\u00e9\u65e5\U0001F600\r\n"), u"S", u"k",
     u"\u00e9\u65e5\U0001F600"},
    {"UTF-16BE with BOM", utf16(u"[S]\nk=\u00e9\u65e5\n", true), u"S", u"k", u"\u00e9\u65e5"},
    {"lone surrogates in UTF-16 stay", utf16(u"[S]\nk=a"s + char16_t(0xD800) + u"b\n"), u"S", u"k",
     u"a"s + char16_t(0xD800) + u"b"},
    {"UTF-16 without BOM is not read as UTF-16", utf16(u"[S]\nk=v\n", false, false), u"S", u"k",
     u""},
    {"a second BOM is text", "\xEF\xBB\xBF\xEF\xBB\xBF[S]\nk=v\n", u"S", u"k", u""},
    {"BOM alone", "\xEF\xBB\xBF", u"S", u"k", u""},
    // Windows reads a file without BOM in the ANSI code page; we read UTF-8.
    {"UTF-8 without BOM", "[S]\nk=\xC3\xA9\n", u"S", u"k", u"\u00e9", kCapacity, Holds::Ours},
    {"UTF-8 without BOM, names", "[\xC3\x84rger]\n\xE6\x97\xA5=v\n", u"\u00c4rger", u"\u65e5", u"v",
     kCapacity, Holds::Ours},
    {"UTF-8 without BOM, names keep their case", "[\xC3\x84rger]\nk=v\n", u"\u00e4rger", u"k", u"",
     kCapacity, Holds::Ours},
    {"UTF-8 without BOM, cut in UTF-16 units", "[S]\nk=\xF0\x9F\x98\x80\xF0\x9F\x98\x80\n", u"S",
     u"k", u"\U0001F600\xD83D", 4, Holds::Ours},
    {"UTF-8 without BOM, quoted value that just fits", "[S]\nk=\"\xC3\xA9\xC3\xA9\"\n", u"S", u"k",
     u"\u00e9", 3, Holds::Ours},
    {"a lone surrogate asked matches no replacement character", "[S]\n\xEF\xBF\xBD=v\n", u"S",
     std::u16string(1, char16_t(0xD800)), u"", kCapacity, Holds::Ours},
    {"malformed UTF-8 without BOM", "[S]\nk=a\xFF\xC0\xAF\xED\xA0\x80\xE6\x97z\n", u"S", u"k",
     u"a\ufffd\ufffd\ufffd\ufffd\ufffd\ufffdz", kCapacity, Holds::Ours},
    // Windows (wine) drops the text after a sequence cut short near the end of the file.
    {"sequence cut short at the end", "\xEF\xBB\xBF[S]\nk=a\xE6z", u"S", u"k", u"a\ufffdz",
     kCapacity, Holds::Ours},
    // Windows (wine) pairs a last odd byte with whatever follows it in memory.
    {"odd last byte of UTF-16", utf16(u"[S]\nk=v") + "x", u"S", u"k", u"v", kCapacity, Holds::Ours},
};

// A row's name as an identifier or a file name.
std::string plainName(const char *name)
{
    // gtest accepts only letters, digits and underscores in these names, so "first = splits" turns
    // into "first___splits". Two rows must still differ after this, or gtest rejects the duplicate
    // test name and their files would collide.
    std::string plain;
    // The cast matters because isalnum is undefined for the negative values a signed char can
    // hold.
    for (const char *c = name; *c; ++c)
        plain += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return plain;
}

// Widens byte by byte without decoding, so it is right for ASCII alone; a byte above 0x7F would
// give a wrong character.
std::u16string widened(const std::string &ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

// The rows share one directory, made before the first of them runs and deleted after the last.
// That works because each row writes a file of its own name.
class IniCaseTest : public testing::TestWithParam<IniCase>
{
protected:
    static void SetUpTestSuite() { s_dir = new TempDir; }
    static void TearDownTestSuite() { delete s_dir; }
    static TempDir *s_dir;
};

TempDir *IniCaseTest::s_dir = nullptr;

// Tells whether a row's answer can be demanded of the platform backend. On Windows the rows marked
// Ours are left out; elsewhere no row is exempt.
bool holdsForBackend(Holds holds)
{
#ifdef _WIN32
    return holds == Holds::Both;
#else
    (void)holds;
    return true;
#endif
}

TEST_P(IniCaseTest, ReadsLikeTheProfileFunction)
{
    const IniCase &row = GetParam();
    // EXPECT and not ASSERT, so after a wrong answer here the other readers still run and show
    // whether they agree.
    EXPECT_EQ(formats::readIniString(row.file, row.section, row.key, row.capacity), row.expected)
        << "our reader";
    const std::string_view bytes = row.file;
    // substr from position 0 is valid on a view of any length, so an empty or one-byte file just
    // compares unequal.
    const bool marked = bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF" ||
                        bytes.substr(0, 3) == "\xEF\xBB\xBF";
    std::u16string scanned;
    // The scan takes UTF-8 bytes directly, so the conditions before it keep marked and malformed
    // files away from it. When it returns false there is no answer to compare, and the row does
    // not fail for that.
    if (!marked && formats::isWellFormedUtf8(bytes) &&
        formats::readUtf8IniString(bytes, row.section, row.key, row.capacity, scanned)) {
        EXPECT_EQ(scanned, row.expected) << "the scan of the bytes";
    }
    if (!holdsForBackend(row.holds))
        return;
    // A file for each row, so that no answer can come from an earlier row's file; read often
    // enough that the kept file is both scanned and indexed.
    const std::u16string path = s_dir->write(widened(plainName(row.name) + ".ini"), row.file);
    for (int read = 0; read < 5; ++read)
        EXPECT_EQ(platform::native::readProfileString(row.section, row.key, row.capacity, path),
                  row.expected)
            << "the platform's profile read " << read;
}

// The lambda names each test after its row instead of its index, so that a gtest filter can pick a
// single row.
INSTANTIATE_TEST_SUITE_P(Cases, IniCaseTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<IniCase> &instance) {
                             return plainName(instance.param.name);
                         });

TEST(ProfileTest, MissingOrUnreadableFilesReadEmpty)
{
    const TempDir dir;
    EXPECT_EQ(platform::native::readProfileString(u"S", u"k", kCapacity, dir.file(u"none.ini")),
              u"");
    EXPECT_EQ(platform::native::readProfileString(
                  u"S", u"k", kCapacity, dir.file(u"none") + platform::kPathSeparator + u"a.ini"),
              u"");
    // A directory in place of the file.
    std::filesystem::create_directory(std::filesystem::path(dir.file(u"sub.ini")));
    // This path exists, unlike the two above. Linux lets a directory be opened for reading and
    // fails at the read itself, so a check of the open alone would not be enough.
    EXPECT_EQ(platform::native::readProfileString(u"S", u"k", kCapacity, dir.file(u"sub.ini")),
              u"");
}

TEST(ProfileTest, ADoubledSeparatorReachesTheSameFile)
{
    const TempDir dir;
    dir.write(u"a.ini", "[S]\nk=v\n");
    // The name handed to file() itself begins with the platform's separator.
    const std::u16string doubled = dir.file(std::u16string(1, platform::kPathSeparator) + u"a.ini");
    EXPECT_EQ(platform::native::readProfileString(u"S", u"k", kCapacity, doubled), u"v");
}

// Every read looks at the file as it is then; the seam's default is the backend.
TEST(ProfileTest, EachReadSeesTheFileAsItIsNow)
{
    const TempDir dir;
    const std::u16string path = dir.write(u"a.ini", "[S]\nk=first\n");
    EXPECT_EQ(platform::calls().readProfileString(u"S", u"k", kCapacity, path), u"first");
    // The new text is longer, so the change shows in the file's size even if both writes fall
    // within one tick of its modification time.
    dir.write(u"a.ini", "[S]\nk=second value\n");
    EXPECT_EQ(platform::calls().readProfileString(u"S", u"k", kCapacity, path), u"second value");
    std::filesystem::remove(std::filesystem::path(path));
    EXPECT_EQ(platform::calls().readProfileString(u"S", u"k", kCapacity, path), u"");
}

// A rewrite that keeps the size is seen by its new modification time.
TEST(ProfileTest, ARewriteOfTheSameSizeIsSeen)
{
    const TempDir dir;
    const std::u16string path = dir.write(u"a.ini", "[S]\nk=first\n");
    const std::filesystem::file_time_type written =
        std::filesystem::last_write_time(std::filesystem::path(path));
    // This read has to come before the rewrite: it lets the backend keep the old content, without
    // which the test would prove nothing.
    EXPECT_EQ(platform::calls().readProfileString(u"S", u"k", kCapacity, path), u"first");
    // "other" has five letters like "first", so the file stays at 12 bytes and its size cannot
    // give the change away.
    dir.write(u"a.ini", "[S]\nk=other\n");
    // Setting the time by hand avoids a wait between the writes, and two seconds are enough for
    // file systems with coarse time stamps.
    std::filesystem::last_write_time(std::filesystem::path(path),
                                     written + std::chrono::seconds(2));
    EXPECT_EQ(platform::calls().readProfileString(u"S", u"k", kCapacity, path), u"other");
}

} // namespace
