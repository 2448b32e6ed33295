/*
 * Turns the bytes of a .reg file into text lines, and value lines into typed registry values that
 * are set in or removed from a tree. The encoding is settled once, when Lines is built, and each
 * line is then cut and widened on demand into one shared buffer. The header has to be read first,
 * because its format decides how hex data of the string types is stored. A value line is first
 * joined with the lines it goes on over, then split into name and data, and reaches the tree only
 * when all of it parses; a malformed one leaves the tree as it was.
 */
#include "formats/regfilelines.h"

#include "formats/registrytypes.h"
#include "formats/utf.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace formats::regfile::detail {

using regtree::Value;

Lines::Lines(std::string_view bytes) : m_bytes(bytes)
{
    // The casts matter where char is signed: a plain char holding 0xFF would compare as -1 and the
    // mark would not be seen.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        m_utf16 = true;
        m_start = 2;
        // With an even length and an even start, reading the second byte of a unit can't run past
        // the end.
        m_bytes.remove_suffix(m_bytes.size() % 2);
    } else if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        m_start = 3;
    }
}

bool Lines::next(std::u16string_view &line)
{
    if (!m_utf16) {
        std::string_view bytes;
        if (!nextBytes(bytes))
            return false;
        line = decode(bytes);
        return true;
    }
    if (m_start >= m_bytes.size())
        return false;
    std::size_t end = m_start;
    // Steps by whole units, since the byte pair 0A 00 may also straddle two units: U+0A41 then
    // U+0100 is stored as 41 0A 00 01.
    while (end < m_bytes.size() && !(m_bytes[end] == '\n' && m_bytes[end + 1] == 0))
        end += 2;
    makeRoom((end - m_start) / 2);
    m_line.resize((end - m_start) / 2);
    for (std::size_t i = 0; i < m_line.size(); ++i)
        m_line[i] =
            static_cast<char16_t>(static_cast<unsigned char>(m_bytes[m_start + 2 * i]) |
                                  static_cast<unsigned char>(m_bytes[m_start + 2 * i + 1]) << 8);
    // For a last line without a line feed this lands beyond the end, which the >= test at the top
    // takes as no more lines. A line feed that ends the file therefore gives no extra empty line.
    m_start = end + 2;
    line = m_line;
    if (!line.empty() && line.back() == u'\r')
        line.remove_suffix(1);
    return true;
}

bool Lines::nextBytes(std::string_view &bytes)
{
    if (m_utf16 || m_start >= m_bytes.size())
        return false;
    std::size_t end = m_bytes.find('\n', m_start);
    if (end == std::string_view::npos)
        end = m_bytes.size();
    bytes = m_bytes.substr(m_start, end - m_start);
    m_start = end + 1;
    // Only one carriage return goes; any before it stay part of the line.
    if (!bytes.empty() && bytes.back() == '\r')
        bytes.remove_suffix(1);
    return true;
}

std::u16string_view Lines::decode(std::string_view bytes)
{
    // Most lines are ASCII: widened in the buffer of the line before.
    if (std::all_of(bytes.begin(), bytes.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        makeRoom(bytes.size());
        m_line.resize(bytes.size());
        // Every byte here is below 0x80, so a signed char can't turn into a wrong unit when
        // widened.
        std::copy(bytes.begin(), bytes.end(), m_line.begin());
    } else {
        m_line = std::u16string();
        m_line = utf8ToUtf16(bytes);
    }
    return m_line;
}

void Lines::makeRoom(std::size_t units)
{
    if (units > m_line.capacity())
        m_line = std::u16string();
}

namespace {

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

std::u16string_view trimLeft(std::u16string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    return text;
}

std::u16string_view trimRight(std::u16string_view text)
{
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

namespace {

int hexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// A number of 1 to 8 hex digits, the whole of text.
std::optional<std::uint32_t> parseHexNumber(std::u16string_view text)
{
    // Eight digits fill 32 bits exactly, so the shift below never loses any. "1f" gives 1, then 1
    // << 4 | 15 = 31.
    if (text.empty() || text.size() > 8)
        return std::nullopt;
    std::uint32_t number = 0;
    for (char16_t c : text) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return std::nullopt;
        number = number << 4 | static_cast<std::uint32_t>(digit);
    }
    return number;
}

bool startsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() &&
           regtree::equalNames(text.substr(0, prefix.size()), prefix);
}

// Reads a quoted string starting at text[0] == '"', giving each of its units to append; gives
// the text after the closing quote.
template <typename Append>
std::optional<std::u16string_view> parseQuoted(std::u16string_view text, Append append)
{
    // Starts past the opening quote, which is taken for granted and not checked. Units are handed
    // to append as they are found, so a string without a closing quote has already delivered its
    // units when nullopt comes back.
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'"')
            return text.substr(i + 1);
        if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'\\' || text[i + 1] == u'"')) {
            append(text[++i]);
            continue;
        }
        append(c);
    }
    return std::nullopt;
}

void appendUtf16(std::vector<std::uint8_t> &bytes, char16_t c)
{
    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
}

// A comma-separated list of bytes, each one or two hex digits; a final comma is allowed.
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes;
    text = trimRight(trimLeft(text));
    // No text at all is valid data of zero length, as in "name"=hex: with nothing after it.
    if (text.empty())
        return bytes;
    bytes.reserve(text.size() / 3 + 1); // "xx," a byte
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(u',', start);
        const bool last = end == std::u16string_view::npos;
        if (last)
            end = text.size();
        const std::u16string_view item = trimRight(trimLeft(text.substr(start, end - start)));
        // "0d,0a," gives two bytes, and its empty third item ends the list. An empty item
        // elsewhere, as in "0d,,0a" or a lone comma, fails below.
        if (item.empty() && last && !bytes.empty())
            break; // a final comma
        const std::optional<std::uint32_t> byte = parseHexNumber(item);
        if (item.size() > 2 || !byte)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*byte));
        if (last)
            break;
        start = end + 1;
    }
    return bytes;
}

std::vector<std::uint8_t> utf16Bytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text)
        appendUtf16(bytes, c);
    return bytes;
}

// Reads the data after "name"=; false for anything malformed.
bool parseData(std::u16string_view data, Format format, ValueLine &line)
{
    Value &value = line.value;
    if (data == u"-") {
        line.remove = true;
        return true;
    }
    if (!data.empty() && data.front() == u'"') {
        // Enough for the terminator too: the two quotes take 4 of the reserved bytes and the
        // closing zero unit needs 2.
        value.data.reserve(data.size() * 2);
        const std::optional<std::u16string_view> rest =
            parseQuoted(data, [&](char16_t c) { appendUtf16(value.data, c); });
        // Only blanks may follow the closing quote; anything else makes the whole line malformed.
        if (!rest || !trimLeft(*rest).empty())
            return false;
        value.type = kRegSz;
        // The stored string ends in a zero unit, so "" becomes the two bytes 00 00.
        appendUtf16(value.data, 0);
        return true;
    }
    if (startsWithIgnoringCase(data, u"dword:")) {
        const std::optional<std::uint32_t> number = parseHexNumber(data.substr(6));
        if (!number)
            return false;
        value.type = kRegDword;
        // Lowest byte first: dword:1f is stored as 1F 00 00 00.
        value.data = {static_cast<std::uint8_t>(*number), static_cast<std::uint8_t>(*number >> 8),
                      static_cast<std::uint8_t>(*number >> 16),
                      static_cast<std::uint8_t>(*number >> 24)};
        return true;
    }
    if (!startsWithIgnoringCase(data, u"hex"))
        return false;
    data.remove_prefix(3);
    std::uint32_t type = kRegBinary;
    if (!data.empty() && data.front() == u'(') {
        const std::size_t close = data.find(u')');
        if (close == std::u16string_view::npos)
            return false;
        // The type is itself hex and can be any 32-bit number, so hex(b) means type 11. Empty
        // brackets fail, as a number needs at least one digit.
        const std::optional<std::uint32_t> number = parseHexNumber(data.substr(1, close - 1));
        if (!number)
            return false;
        type = *number;
        data.remove_prefix(close + 1);
    }
    if (data.empty() || data.front() != u':')
        return false;
    std::optional<std::vector<std::uint8_t>> bytes = parseHexBytes(data.substr(1));
    if (!bytes)
        return false;
    value.type = type;
    value.data = std::move(*bytes);
    // In this format the listed bytes of a string type are narrow text, widened here so that the
    // tree holds UTF-16 for both formats: 41 becomes 41 00. Other types keep their bytes as
    // listed.
    if (format == Format::Regedit4 &&
        (type == kRegSz || type == kRegExpandSz || type == kRegMultiSz)) {
        const std::string narrow(value.data.begin(), value.data.end());
        value.data = utf16Bytes(utf8ToUtf16(narrow));
    }
    return true;
}

// Reads a line "name"=data or @=data; false for anything malformed.
} // namespace

// Needs a text that isn't empty and a fresh line, because the name is appended to what is there.
// After '@' the name stays empty. On false, line may be partly filled and is not to be used.
bool parseValueLine(std::u16string_view text, Format format, ValueLine &line)
{
    std::u16string_view rest;
    if (text.front() == u'@') {
        rest = text.substr(1);
    } else {
        const std::optional<std::u16string_view> after =
            parseQuoted(text, [&](char16_t c) { line.value.name += c; });
        // The length is checked after unescaping, so the backslash of an escape doesn't count
        // towards it.
        if (!after || line.value.name.size() > regtree::kMaxValueNameLength)
            return false;
        rest = *after;
    }
    rest = trimLeft(rest);
    if (rest.empty() || rest.front() != u'=')
        return false;
    return parseData(trimRight(trimLeft(rest.substr(1))), format, line);
}

bool headerFormat(std::u16string_view line, Format &format)
{
    // Blanks before the header are not trimmed, and the comparison heeds case, so "regedit4" is
    // refused.
    const std::u16string_view header = trimRight(line);
    if (header == u"Windows Registry Editor Version 5.00")
        format = Format::Version5;
    else if (header == u"REGEDIT4")
        format = Format::Regedit4;
    else
        return false;
    return true;
}

bool readHeader(Lines &lines, Format &format)
{
    std::u16string_view first;
    return lines.next(first) && headerFormat(first, format);
}

std::u16string_view valueLineText(std::u16string_view line, Lines &lines, std::u16string &joined)
{
    // Hex data goes on over the next lines while a line ends in a backslash.
    std::u16string_view text = trimRight(line);
    if (text.empty() || text.back() != u'\\')
        return text;
    // Copied because text points into the buffer of lines, which the next call overwrites.
    joined = text;
    std::u16string_view more;
    while (!joined.empty() && joined.back() == u'\\' && lines.next(more)) {
        joined.pop_back();
        joined += trimRight(trimLeft(more));
    }
    return joined;
}

void applyValueLine(std::u16string_view text, Format format, regtree::KeyId key,
                    regtree::Tree &tree)
{
    ValueLine parsed;
    // parsed is new for each line, as parseValueLine requires. Without a key the text isn't parsed
    // at all, though its lines have been consumed by then.
    if (key == regtree::kNoKey || !parseValueLine(text, format, parsed))
        return;
    if (parsed.remove)
        tree.removeValue(key, parsed.value.name);
    else
        tree.setValue(key, parsed.value.name, parsed.value.type, std::move(parsed.value.data));
}

} // namespace formats::regfile::detail
