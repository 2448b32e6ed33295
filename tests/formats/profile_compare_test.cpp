// Our INI reader against the real profile function on generated files (Windows builds only).

#include "formats/inireader.h"
#include "formats/utf.h"
#include "platform/profile.h"

#include "platform/tempdir.h"

#include <gtest/gtest.h>

#include <iostream>
#include <random>
#include <vector>

namespace {

using Texts = std::vector<std::u16string>;

// Several names differ only in case, so one file often holds the same section twice in different
// spellings.
const Texts kSections = {u"Support", u"support", u"SUPPORT", u"Main",   u"main", u"A",
                         u"a",       u"x.y",     u"a-b_c",   u"sp ace", u"Sec1"};
// The empty name yields lines that begin with the equals sign, apart from blanks.
const Texts kKeys = {
    u"JUXPDFStandalone", u"juxpdfstandalone", u"Key", u"key", u"KEY", u"k", u"K", u"x.y", u"a-b_c",
    u"my key",           u"Q0xZ-_.9",         u""};
const Texts kBlanks = {u" ", u"\t", u"\v", u"\f", u"\x1A"};
// The quotes come paired, mixed, single and nested, since only some of these forms may lose their
// quotes when read.
const Texts kValues = {
    u"v",     u"TRUE",  u"true",       u"1",        u"a b",          u"a  b", u"a=b=c",
    u"x ; y", u"x # y", u"\"quoted\"", u"'single'", u"\" spaced \"", u"\"\"", u"''",
    u"\"",    u"\"a'",  u"\"half",     u"half\"",   u"\"a\"b\"",     u"=",    u"[x]",
    u""};
// The emoji takes two UTF-16 units, and the last two are spaces outside ASCII, unlike those in
// kBlanks.
const Texts kUnicode = {u"\u00e9",     u"\u00c4", u"\u00e4", u"\u65e5",
                        u"\U0001F600", u"\u00a0", u"\u3000"};

class Generator
{
public:
    // Every draw comes from this one engine, so a file depends on the seed and on all files drawn
    // before it.
    explicit Generator(unsigned seed) : m_random(seed) {}

    // One INI text; with unicode, names and values hold some non-ASCII characters.
    std::u16string file(bool unicode)
    {
        m_unicode = unicode;
        std::u16string text;
        // Gives 5 to 39 lines.
        const int lines = 5 + static_cast<int>(m_random() % 35);
        for (int i = 0; i < lines; ++i) {
            text += line();
            // The last line goes without a line end in about 30 of 100 files. Repeated entries in
            // the list are weights: LF three in six, CRLF two, a lone CR one.
            if (i + 1 < lines || chance(70))
                text += pick({u"\n", u"\n", u"\n", u"\r\n", u"\r\n", u"\r"});
        }
        return text;
    }

private:
    bool chance(unsigned percent) { return m_random() % 100 < percent; }
    // The list must not be empty. For a braced list the reference points into a temporary that
    // dies with the full expression, so callers append or copy the string at once.
    const std::u16string &pick(const Texts &texts) { return texts[m_random() % texts.size()]; }

    std::u16string blank()
    {
        std::u16string text;
        for (unsigned count = m_random() % 3; count > 0; --count)
            text += pick(kBlanks);
        return text;
    }

    // The position may equal the length, so the character can also land at the end or in an empty
    // text. In an ASCII file the chance is not even drawn.
    std::u16string withUnicode(std::u16string text)
    {
        if (m_unicode && chance(30))
            text.insert(m_random() % (text.size() + 1), pick(kUnicode));
        return text;
    }

    std::u16string longValue()
    {
        std::u16string text(2040 + m_random() % 960, u'x');
        if (chance(50))
            text[2040 + m_random() % 10] = u' ';
        return chance(40) ? u"\"" + text + u"\"" : text;
    }

    std::u16string entry()
    {
        // Long values have 2040 to 2999 units before any quotes, on both sides of the 2048
        // capacity most reads use.
        const std::u16string value = chance(10) ? longValue() : withUnicode(pick(kValues));
        return blank() + withUnicode(pick(kKeys)) + blank() + u"=" + blank() + value + blank();
    }

    std::u16string line()
    {
        // Of twelve draws two give a section header, one each a key without an equals sign, a
        // comment, a blank line and a malformed header, and the other six an entry.
        switch (m_random() % 12) {
        case 0:
        case 1:
            return blank() + u"[" + blank() + withUnicode(pick(kSections)) + blank() + u"]" +
                   pick({u"", u"", u" ; c", u"]", u"x"}) + blank();
        case 2:
            return blank() + pick(kKeys) + blank();
        case 3:
            // Behind the mark stands a complete entry, so a reader that overlooked the mark would
            // answer with its value.
            return pick({u";", u"#"}) + entry();
        case 4:
            return blank();
        case 5:
            return pick({u"[" + pick(kSections), u"[]", u"[ ]", u"[" + pick(kSections) + u"=v"});
        default:
            return entry();
        }
    }

    std::mt19937 m_random;
    bool m_unicode = false;
};

// Keeps one byte per unit, so the text must be ASCII, as file(false) makes it.
std::string asciiBytes(const std::u16string &text)
{
    return std::string(text.begin(), text.end());
}

std::string utf8WithMark(const std::u16string &text)
{
    return "\xEF\xBB\xBF" + formats::utf16ToUtf8(text);
}

std::string utf16WithMark(const std::u16string &text)
{
    std::string bytes = "\xFF\xFE";
    // Low byte first: U+65E5 becomes E5 65. A surrogate pair is simply two units in a row.
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// The names asked of every file: all that the generator writes, in other cases and with white
// space around them, and some that it never writes.
Texts askedSections()
{
    Texts asked = kSections;
    asked.insert(asked.end(), {u"", u" Support\t", u"SuPpOrT", u"absent", u"[Main]"});
    return asked;
}

Texts askedKeys()
{
    Texts asked = kKeys;
    // The names with a leading mark or bracket ask whether a comment or a broken header such as
    // "[Main=v" is taken for an entry.
    asked.insert(asked.end(), {u" key ", u"jUxPdFsTaNdAlOnE", u";Key", u"#k", u"absent", u"[Main"});
    return asked;
}

TEST(ProfileCompareTest, OurReaderAnswersLikeTheProfileFunction)
{
    const TempDir dir;
    Generator generator(20261218);
    const Texts sections = askedSections();
    const Texts keys = askedKeys();
    // A separate engine for the capacities, so a change in the reads does not alter the files that
    // are generated.
    std::mt19937 random(7);
    int files = 0;
    int reads = 0;
    int answered = 0;
    int mismatches = 0;
    for (int round = 0; round < 150; ++round) {
        const bool unicode = round % 3 == 2;
        const std::u16string text = generator.file(unicode);
        // ASCII files are written plainly and with each mark; the others with a mark only,
        // since Windows reads a file without one in the ANSI code page.
        std::vector<std::pair<const char *, std::string>> encodings;
        if (!unicode)
            encodings.emplace_back("ascii", asciiBytes(text));
        // Rounds 0, 1 and 2 of every three write one, three and two files, so 150 rounds make 300.
        // With 16 sections and 18 keys that is 86400 reads.
        if (unicode || round % 3 == 1) {
            encodings.emplace_back("utf8", utf8WithMark(text));
            encodings.emplace_back("utf16", utf16WithMark(text));
        }
        for (const auto &[encoding, bytes] : encodings) {
            const std::string name = "corpus" + std::to_string(round) + "-" + encoding + ".ini";
            const std::u16string path = dir.write(formats::utf8ToUtf16(name), bytes);
            ++files;
            for (const std::u16string &section : sections) {
                for (const std::u16string &key : keys) {
                    // Small buffers as often as the values are short.
                    const std::size_t capacity = random() % 4 == 0 ? 1 + random() % 12 : 2048;
                    // Our reader gets the bytes from memory, the system's the file just written
                    // from them. Both get the same capacity, 1 to 12 in about a quarter of the
                    // reads, so answers that are cut short are compared too.
                    const std::u16string ours =
                        formats::readIniString(bytes, section, key, capacity);
                    const std::u16string real =
                        platform::native::readProfileString(section, key, capacity, path);
                    ++reads;
                    answered += !real.empty();
                    // The counter moves only when the answers differ. The first ten are printed in
                    // full, the rest only counted, and the check after the loops reports the
                    // total.
                    if (ours != real && ++mismatches <= 10)
                        ADD_FAILURE() << name << " [" << formats::utf16ToUtf8(section) << "] "
                                      << formats::utf16ToUtf8(key) << " capacity " << capacity
                                      << "\nours: " << formats::utf16ToUtf8(ours)
                                      << "\nreal: " << formats::utf16ToUtf8(real) << "\nfile:\n"
                                      << testing::PrintToString(bytes);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    std::cout << files << " files, " << reads << " reads, " << answered << " non-empty answers\n";
}

} // namespace
