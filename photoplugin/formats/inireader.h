#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace formats {

// The INI dialect of the Windows profile functions, as plain code: the Linux profile backend
// reads files with it, and the Windows tests compare it with the real functions.
//
// - Lines end at a line feed or a carriage return. White space is space, tab, line feed,
//   vertical tab, form feed, carriage return and SUB (0x1A); other characters, other Unicode
//   spaces included, are text.
// - A line whose first non-blank character is "[" and that holds a "]" names a section: the
//   text between the "[" and the last "]", white space around it removed; the rest of the line
//   is ignored. A "[" line without "]" is an ordinary line.
// - Other non-blank lines are entries of the section above them (before the first section
//   line: of the section with the empty name). The key name is the text before the first "=",
//   the value the text after it, both with white space around them removed; a value of two or
//   more characters that starts and ends with the same quote (" or ') loses those two quotes.
//   A line without "=" is a key without a value, which reads as empty. Nothing is a comment:
//   a line starting with ";" or "#" is an entry like any other.
// - A name or a value ends at its first zero character (after the white space around it has
//   been removed, before the quotes are looked at).
// - A lookup trims white space from the asked names, compares names without regard to the
//   case of ASCII letters (other letters must match exactly), looks only at the first section
//   of that name and answers the first entry of that key name there. The section with the
//   empty name always comes first, so a later "[]" section is never read.

// True for the characters that the profile functions treat as white space (see above).
bool isIniSpace(char16_t c);

// Decodes the bytes of an INI file: UTF-16 little or big endian after its byte order mark,
// UTF-8 after its mark, and UTF-8 as well without a mark (where Windows reads the file in the
// ANSI code page; files in ASCII read the same). Malformed UTF-8 becomes U+FFFD as in
// utf8ToUtf16; a last odd byte of UTF-16 text is dropped.
std::u16string decodeIniFile(std::string_view bytes);

// The value of key in section of the decoded text by the rules above, whole; empty when the
// section or the key is missing or the entry has no value. The asked names end at their first
// zero character, as the C strings of the Windows functions do.
std::u16string findIniValue(std::u16string_view text, std::u16string_view section,
                            std::u16string_view key);

// What a profile read with a zero-filled buffer of capacity UTF-16 units and an empty default
// gives for a file holding fileBytes: the value found by findIniValue, cut to capacity - 1
// units; empty when capacity is 0. A value that lost its quotes and has exactly capacity - 1
// units loses its last unit too, as with the Windows function (observed under wine).
std::u16string readIniString(std::string_view fileBytes, std::u16string_view section,
                             std::u16string_view key, std::size_t capacity);

// What readIniString gives, found in the file's bytes themselves, without decoding the file:
// for a file without a byte order mark whose bytes are well-formed UTF-8 (isWellFormedUtf8),
// the caller's to check, as such a file decodes unit for character and every character that
// the rules look at is ASCII. False, with value unchanged, when section or key holds a lone
// surrogate, which no name of such a file matches (readIniString answers then).
bool readUtf8IniString(std::string_view fileBytes, std::u16string_view section,
                       std::u16string_view key, std::size_t capacity, std::u16string &value);

// The entries of a decoded text, read once by the rules above and kept for lookups, so a lookup
// compares names instead of reading the text again. Building it costs time linear in the text's
// length (plus sorting the section names) and 16 bytes for each section or entry line; a lookup
// costs a binary search over the sections and a pass over the entries of one section. The text
// must outlive the index and stay unchanged, and hold fewer than 2^32 units.
class IniIndex
{
public:
    explicit IniIndex(std::u16string_view text);

    // What readIniString gives for the text's file: the value of key in section cut to
    // capacity - 1 units, by the same rules.
    std::u16string read(std::u16string_view section, std::u16string_view key,
                        std::size_t capacity) const;

private:
    // A stretch of the text: where it begins and how long it is.
    struct Span
    {
        std::uint32_t begin = 0;
        std::uint32_t length = 0;
    };
    struct Entry
    {
        Span name;
        Span value; // quotes still on; empty for a line without "="
    };
    struct Section
    {
        Span name;
        std::uint32_t firstEntry = 0; // its entries are m_entries[firstEntry, endEntry)
        std::uint32_t endEntry = 0;
    };

    std::u16string_view text(Span span) const { return m_text.substr(span.begin, span.length); }
    Span spanOf(std::u16string_view part) const;

    std::u16string_view m_text;
    // Sections in the order of their lines; the first one, with the empty name, holds the entries
    // before any section line.
    std::vector<Section> m_sections;
    std::vector<Entry> m_entries;
    // The sections' positions, ordered by name without regard to case and, for equal names, by
    // position, so the first section of a name comes first.
    std::vector<std::uint32_t> m_byName;
};

} // namespace formats
