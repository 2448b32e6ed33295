/*
 * Applies the text of a registry export file to a Tree, under one named root key. parse() decodes
 * the bytes, checks the header line and then walks the remaining lines in order: a key line
 * selects the current key, and the value lines after it set or remove values there. Malformed
 * lines are skipped one by one, while changes from earlier lines stay in the tree. Only a missing
 * or unknown header makes the parse fail, before the tree is touched.
 */
#include "platform/regfile.h"

#include "platform/registry.h"
#include "platform/utf.h"

#include <optional>
#include <vector>

namespace platform::regfile {

namespace {

using regtree::KeyId;
using regtree::Tree;
using regtree::Value;

// The bytes FF FE at the start select little-endian UTF-16; anything else is read as UTF-8, with
// its optional byte order mark dropped.
std::u16string decodeText(std::string_view bytes)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string text;
        text.reserve(bytes.size() / 2);
        // Starts after the mark and takes pairs, low byte first: 41 00 becomes U+0041. An odd last
        // byte is ignored. The casts to unsigned char keep bytes from 0x80 up from being
        // sign-extended into the other half.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8);
        return text;
    }
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.remove_prefix(3);
    return utf8ToUtf16(bytes);
}

// The lines of a text one by one, each without its line feed and a carriage return before it.
class Lines
{
public:
    explicit Lines(std::u16string_view text) : m_text(text) {}

    bool next(std::u16string_view &line)
    {
        if (m_start >= m_text.size())
            return false;
        std::size_t end = m_text.find(u'\n', m_start);
        if (end == std::u16string_view::npos)
            end = m_text.size();
        line = m_text.substr(m_start, end - m_start);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        // For a last line without a line feed this goes one past the end, and the next call
        // returns false. A line feed at the very end therefore yields no extra empty line.
        m_start = end + 1;
        return true;
    }

private:
    // A view only: the text must outlive this object and the lines it gives out.
    std::u16string_view m_text;
    std::size_t m_start = 0;
};

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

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

// The digit's value from 0 to 15, or -1 for any other character.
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
    // Eight digits fill 32 bits exactly, so the shifts below cannot lose any. "1F" goes from 1 to
    // 1 << 4 | 15, which is 31.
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

// Reads a quoted string starting at text[0] == '"'; gives the text after the closing quote.
std::optional<std::u16string_view> parseQuoted(std::u16string_view text, std::u16string &out)
{
    out.clear();
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'"')
            return text.substr(i + 1);
        // A backslash escapes only a backslash or a quote; before anything else it is kept as an
        // ordinary character. So a\\b gives a\b, and a\b also stays a\b.
        if (c == u'\\' && i + 1 < text.size() && (text[i + 1] == u'\\' || text[i + 1] == u'"')) {
            out += text[++i];
            continue;
        }
        out += c;
    }
    // The closing quote was never found.
    return std::nullopt;
}

// A comma-separated list of bytes, each one or two hex digits; a final comma is allowed.
std::optional<std::vector<std::uint8_t>> parseHexBytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes;
    text = trimRight(trimLeft(text));
    // Nothing after the colon is valid and means a value with no data.
    if (text.empty())
        return bytes;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find(u',', start);
        const bool last = end == std::u16string_view::npos;
        if (last)
            end = text.size();
        const std::u16string_view item = trimRight(trimLeft(text.substr(start, end - start)));
        // In "01,02," the third item is empty and last, so the list ends with two bytes. An empty
        // item elsewhere, as in "01,,02" or a lone comma, fails in parseHexNumber.
        if (item.empty() && last && !bytes.empty())
            break; // a final comma
        const std::optional<std::uint32_t> byte = parseHexNumber(item);
        // parseHexNumber accepts up to eight digits, so the length needs its own check to keep the
        // number within a byte.
        if (item.size() > 2 || !byte)
            return std::nullopt;
        bytes.push_back(static_cast<std::uint8_t>(*byte));
        if (last)
            break;
        start = end + 1;
    }
    return bytes;
}

// Stores each unit low byte first, as registry strings are laid out; withNul adds a two-byte
// terminator. "A" with it becomes 41 00 00 00.
std::vector<std::uint8_t> utf16Bytes(std::u16string_view text, bool withNul)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (char16_t c : text) {
        bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    if (withNul) {
        bytes.push_back(0);
        bytes.push_back(0);
    }
    return bytes;
}

// Matters only for string types written as hex: Version5 data is already UTF-16 bytes, Regedit4
// data is narrow text that has to be widened.
enum class Format
{
    Regedit4,
    Version5
};

// What a value line asks for: a value to store, or the name of a value to remove.
struct ValueLine
{
    Value value;
    bool remove = false;
};

// Reads the data after "name"=; false for anything malformed.
bool parseData(std::u16string_view data, Format format, ValueLine &line)
{
    Value &value = line.value;
    // Only an unquoted dash removes the value; "-" in quotes is a one-character string.
    if (data == u"-") {
        line.remove = true;
        return true;
    }
    if (!data.empty() && data.front() == u'"') {
        std::u16string text;
        // Only blanks may follow the closing quote, otherwise the whole line is malformed.
        const std::optional<std::u16string_view> rest = parseQuoted(data, text);
        if (!rest || !trimLeft(*rest).empty())
            return false;
        value.type = kRegSz;
        value.data = utf16Bytes(text, true);
        return true;
    }
    if (startsWithIgnoringCase(data, u"dword:")) {
        const std::optional<std::uint32_t> number = parseHexNumber(data.substr(6));
        if (!number)
            return false;
        value.type = kRegDword;
        // Little-endian, so dword:00000102 is stored as 02 01 00 00.
        value.data = {static_cast<std::uint8_t>(*number), static_cast<std::uint8_t>(*number >> 8),
                      static_cast<std::uint8_t>(*number >> 16),
                      static_cast<std::uint8_t>(*number >> 24)};
        return true;
    }
    if (!startsWithIgnoringCase(data, u"hex"))
        return false;
    data.remove_prefix(3);
    // Plain hex: is binary; a number in parentheses, itself hexadecimal, replaces the type, so
    // hex(2): stores type 2.
    std::uint32_t type = kRegBinary;
    if (!data.empty() && data.front() == u'(') {
        const std::size_t close = data.find(u')');
        if (close == std::u16string_view::npos)
            return false;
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
    if (format == Format::Regedit4 &&
        (type == kRegSz || type == kRegExpandSz || type == kRegMultiSz)) {
        const std::string narrow(value.data.begin(), value.data.end());
        // No terminator is added: unlike a quoted string, hex data lists its own.
        value.data = utf16Bytes(utf8ToUtf16(narrow), false);
    }
    return true;
}

// Reads a line "name"=data or @=data; false for anything malformed.
bool parseValueLine(std::u16string_view text, Format format, ValueLine &line)
{
    std::u16string_view rest;
    // The caller passes only lines that begin with @ or a quote, so text is not empty. For @ the
    // name stays empty, which addresses the key's default value.
    if (text.front() == u'@') {
        rest = text.substr(1);
    } else {
        const std::optional<std::u16string_view> after = parseQuoted(text, line.value.name);
        if (!after || line.value.name.size() > regtree::kMaxValueNameLength)
            return false;
        rest = *after;
    }
    rest = trimLeft(rest);
    if (rest.empty() || rest.front() != u'=')
        return false;
    return parseData(trimRight(trimLeft(rest.substr(1))), format, line);
}

// Applies a key line: gives the key that the following values go to, or kNoKey.
KeyId applyKeyLine(std::u16string_view text, std::u16string_view rootName, Tree &tree)
{
    // Searching from the end lets a key name contain a closing bracket; text after the last one is
    // ignored.
    const std::size_t close = text.rfind(u']');
    if (close == std::u16string_view::npos)
        return regtree::kNoKey;
    std::u16string_view path = text.substr(1, close - 1);
    const bool remove = !path.empty() && path.front() == u'-';
    if (remove)
        path.remove_prefix(1);
    std::vector<std::u16string> names;
    // The first name must be the expected root, and the depth is counted without it. A key under
    // another root gives kNoKey, so its values are skipped too.
    if (regtree::splitKeyPath(path, names) != kErrorSuccess || names.empty() ||
        !regtree::equalNames(names.front(), rootName) || names.size() - 1 > regtree::kMaxKeyDepth)
        return regtree::kNoKey;
    KeyId key = regtree::kRootKey;
    if (remove) {
        // The root itself cannot be removed.
        if (names.size() < 2)
            return regtree::kNoKey;
        // Walks to the parent of the last name without creating anything: for [-R\A\B] it stops at
        // A, and B is removed from it. A missing level on the way leaves nothing to do.
        for (std::size_t i = 1; key != regtree::kNoKey && i + 1 < names.size(); ++i)
            key = tree.child(key, names[i]);
        if (key != regtree::kNoKey)
            tree.removeChild(key, names.back());
        // Values below a removal line have no key to go to and are skipped.
        return regtree::kNoKey;
    }
    // Starts at the root, so a line naming only the root selects the root key itself.
    for (std::size_t i = 1; i < names.size(); ++i)
        key = tree.addChild(key, names[i]);
    return key;
}

} // namespace

bool parse(std::string_view bytes, std::u16string_view rootName, Tree &tree)
{
    // lines and the views taken from it point into this string, so it has to live until the loop
    // ends.
    const std::u16string text = decodeText(bytes);
    Lines lines(text);
    std::u16string_view first;
    if (!lines.next(first))
        return false;
    // Only trailing blanks are forgiven: the header must start the first line and match in case.
    const std::u16string_view header = trimRight(first);
    Format format;
    if (header == u"Windows Registry Editor Version 5.00")
        format = Format::Version5;
    else if (header == u"REGEDIT4")
        format = Format::Regedit4;
    else
        return false;

    // Values that come before the first key line have no key and are dropped.
    KeyId current = regtree::kNoKey;
    std::u16string_view raw;
    while (lines.next(raw)) {
        const std::u16string_view line = trimLeft(raw);
        if (line.empty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            current = applyKeyLine(trimRight(line), rootName, tree);
            continue;
        }
        if (line.front() != u'"' && line.front() != u'@')
            continue;
        // Hex data goes on over the next lines while a line ends in a backslash.
        std::u16string joined(trimRight(line));
        std::u16string_view more;
        // Joining "hex:01,\" and "  02" gives "hex:01,02". This runs before the check of current,
        // so that the continuation lines of a skipped value are consumed with it.
        while (!joined.empty() && joined.back() == u'\\' && lines.next(more)) {
            joined.pop_back();
            joined += trimRight(trimLeft(more));
        }
        ValueLine parsed;
        if (current == regtree::kNoKey || !parseValueLine(joined, format, parsed))
            continue;
        if (parsed.remove)
            tree.removeValue(current, parsed.value.name);
        else
            tree.setValue(current, parsed.value.name, parsed.value.type, parsed.value.data);
    }
    return true;
}

} // namespace platform::regfile
