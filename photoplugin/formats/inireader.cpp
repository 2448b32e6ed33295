/*
 * Finds the value of a key in INI text, either by one scan or through an index. findRawValue walks
 * the lines of UTF-8 bytes or UTF-16 units and stops at the answer; IniIndex parses the whole text
 * once and then answers each read by a binary search over its section names. Both use the same
 * helpers for trimming, zeros, quotes and letter case, so a change to one walk has to be made in
 * the other too. readIniString and readUtf8IniString finish in bufferValue, which applies the
 * limits of a caller's buffer; findIniValue returns the value uncut.
 */
#include "formats/inireader.h"

#include "formats/utf.h"

#include <algorithm>
#include <cstring>

namespace formats {

namespace {

// White space here is the space, 0x09 to 0x0D and 0x1A. A zero is not part of it, so trimming
// stops at one.
template <typename Char> bool isSpace(Char c)
{
    return c == Char(' ') || (c >= Char('\t') && c <= Char('\r')) || c == Char('\x1A');
}

template <typename Char> std::basic_string_view<Char> trimmed(std::basic_string_view<Char> text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Without a zero, find gives npos and substr keeps the whole text.
template <typename Char> std::basic_string_view<Char> beforeZero(std::basic_string_view<Char> text)
{
    return text.substr(0, text.find(Char(0)));
}

// A name as the profile functions compare it: trimmed, then ended at its first zero.
template <typename Char> std::basic_string_view<Char> nameOf(std::basic_string_view<Char> text)
{
    return beforeZero(trimmed(text));
}

// Only A to Z change, so bytes of multi-byte UTF-8 characters pass through untouched and a search
// over bytes folds names just as one over UTF-16 does.
template <typename Char> Char foldAscii(Char c)
{
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

// Folding keeps the length, so names of different sizes can be told apart without looking at their
// units.
template <typename Char>
bool sameName(std::basic_string_view<Char> a, std::basic_string_view<Char> b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    }
    return true;
}

// Orders names as sameName compares them: by their folded units.
bool nameLess(std::u16string_view a, std::u16string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char16_t x = foldAscii(a[i]);
        const char16_t y = foldAscii(b[i]);
        if (x != y)
            return x < y;
    }
    // When one name is the start of the other, the shorter sorts first: "sec" comes before
    // "Section".
    return a.size() < b.size();
}

// The size test keeps a lone quote mark from serving as both opening and closing quote. Mixed
// marks, as in "a', do not count as quotes.
template <typename Char> bool isQuoted(std::basic_string_view<Char> value)
{
    return value.size() >= 2 && value.front() == value.back() &&
           (value.front() == Char('"') || value.front() == Char('\''));
}

// What a buffer of capacity units receives of a value found raw (quoted or not): the value
// without its quotes, cut to capacity - 1 units. The function drops the last character of a
// quoted value as if it were the closing quote even when the value fills the buffer exactly and
// the quote was never copied.
std::u16string bufferValue(std::u16string value, bool quoted, std::size_t capacity)
{
    // capacity must be at least 1, or capacity - 1 wraps; the callers answer a zero capacity
    // themselves. A quoted abcd comes back whole for capacity 6, as abc for capacity 5 (it fills
    // the 4 units exactly and loses its last), and as abc for capacity 4 (plain cut).
    if (value.size() > capacity - 1)
        value.resize(capacity - 1);
    else if (quoted && !value.empty() && value.size() == capacity - 1)
        value.pop_back();
    return value;
}

std::u16string decodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // An odd byte at the end is dropped: 5 bytes give 2 units.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        text += static_cast<char16_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
    }
    return text;
}

// Where each line ends: at its first carriage return or line feed.
template <typename Char> class LineEnds
{
public:
    explicit LineEnds(std::basic_string_view<Char> text) : m_text(text) {}

    std::size_t after(std::size_t position) const
    {
        std::size_t end = position;
        while (end < m_text.size() && m_text[end] != Char('\r') && m_text[end] != Char('\n'))
            ++end;
        return end;
    }

private:
    std::basic_string_view<Char> m_text;
};

// Bytes are searched with memchr; the next line feed is remembered, so a file of carriage
// returns alone is still searched once.
template <> class LineEnds<char>
{
public:
    explicit LineEnds(std::string_view text) : m_text(text) {}

    // Positions must not go backwards between calls, because the remembered line feed is looked up
    // again only once position has passed it. The carriage return is searched for only up to that
    // feed. In "a\r\nb", after(0) remembers the feed at 2 and returns 1; after(2) then returns 2
    // without a new search for a feed.
    std::size_t after(std::size_t position)
    {
        if (m_feed < position || m_feed == std::string_view::npos) {
            const void *feed =
                std::memchr(m_text.data() + position, '\n', m_text.size() - position);
            m_feed =
                feed ? std::size_t(static_cast<const char *>(feed) - m_text.data()) : m_text.size();
        }
        const void *ret = std::memchr(m_text.data() + position, '\r', m_feed - position);
        return ret ? std::size_t(static_cast<const char *>(ret) - m_text.data()) : m_feed;
    }

private:
    std::string_view m_text;
    std::size_t m_feed = std::string_view::npos;
};

// The value of key in section, its quotes still on; empty when there is none.
template <typename Char>
std::basic_string_view<Char> findRawValue(std::basic_string_view<Char> text,
                                          std::basic_string_view<Char> section,
                                          std::basic_string_view<Char> key)
{
    using View = std::basic_string_view<Char>;
    // The wanted names are cut at their first zero before trimming, so blanks ahead of the zero go
    // as well. Names in the file are trimmed first and keep such blanks: "ab", a space and a zero
    // give "ab" here but "ab " there.
    const View wantedSection = nameOf(beforeZero(section));
    const View wantedKey = nameOf(beforeZero(key));
    LineEnds<Char> ends(text);
    // Before the first section line the entries belong to the section with the empty name.
    bool inSection = wantedSection.empty();
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t end = ends.after(position);
        const View line = trimmed(text.substr(position, end - position));
        // Steps over one line-end character only. The line feed of a CR LF pair then yields an
        // empty line, which is skipped below.
        position = end + 1;
        if (line.empty())
            continue;
        if (line.front() == Char('[')) {
            // The last bracket closes the name, so "[a]b] x" names the section "a]b" and the rest
            // is ignored. A line with no closing bracket is treated as an entry: "[a=1" has the
            // key "[a".
            const std::size_t close = line.rfind(Char(']'));
            if (close != View::npos) {
                // Only the first section of the name counts: its end ends the search.
                if (inSection)
                    return {};
                inSection = sameName(nameOf(line.substr(1, close - 1)), wantedSection);
                continue;
            }
        }
        if (!inSection)
            continue;
        // Without an equals sign, equals is npos and the whole line is the name. Only the first
        // sign splits: "a=b=c" gives the value "b=c".
        const std::size_t equals = line.find(Char('='));
        if (!sameName(nameOf(line.substr(0, equals)), wantedKey))
            continue;
        // The key was found, so the search ends here even if a later line gives it a value.
        if (equals == View::npos)
            return {};
        return nameOf(line.substr(equals + 1));
    }
    return {};
}

} // namespace

bool isIniSpace(char16_t c)
{
    return isSpace(c);
}

// A byte-order mark selects the encoding and is removed, so it cannot hide the bracket or name
// that starts the first line. Bytes without a mark are read as UTF-8.
std::u16string decodeIniFile(std::string_view bytes)
{
    if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFF\xFE") == 0)
        return decodeUtf16(bytes.substr(2), false);
    if (bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0)
        return decodeUtf16(bytes.substr(2), true);
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        return utf8ToUtf16(bytes.substr(3));
    return utf8ToUtf16(bytes);
}

std::u16string findIniValue(std::u16string_view text, std::u16string_view section,
                            std::u16string_view key)
{
    const std::u16string_view raw = findRawValue<char16_t>(text, section, key);
    // One pair of quotes comes off, no more, and blanks inside the quotes stay.
    return std::u16string(isQuoted(raw) ? raw.substr(1, raw.size() - 2) : raw);
}

std::u16string readIniString(std::string_view fileBytes, std::u16string_view section,
                             std::u16string_view key, std::size_t capacity)
{
    if (capacity == 0)
        return {};
    // The index only points into this text, so it needs a named variable that outlives the read
    // below.
    const std::u16string text = decodeIniFile(fileBytes);
    return IniIndex(text).read(section, key, capacity);
}

// Searches the bytes directly and converts only the value it finds. fileBytes is taken as it
// stands: no byte-order mark is recognised or skipped, unlike in decodeIniFile.
bool readUtf8IniString(std::string_view fileBytes, std::u16string_view section,
                       std::u16string_view key, std::size_t capacity, std::u16string &value)
{
    // A surrogate without its partner has no UTF-8 form, so such a name does not come back from
    // the round trip unchanged.
    const auto hasLoneSurrogate = [](std::u16string_view name) {
        return utf8ToUtf16(utf16ToUtf8(name)) != name;
    };
    // Tested before the capacity, so such a name gives false even for a zero capacity, and value
    // is left as it was.
    if (hasLoneSurrogate(section) || hasLoneSurrogate(key))
        return false;
    if (capacity == 0) {
        value.clear();
        return true;
    }
    const std::string wantedSection = utf16ToUtf8(section);
    const std::string wantedKey = utf16ToUtf8(key);
    // Brackets, equals signs, quotes and line ends are single ASCII bytes that never occur inside
    // a multi-byte UTF-8 character, so the bytes can be searched undecoded.
    const std::string_view raw = findRawValue<char>(fileBytes, wantedSection, wantedKey);
    const bool quoted = isQuoted(raw);
    // Converted before it is cut, because capacity counts UTF-16 units, not bytes.
    value =
        bufferValue(utf8ToUtf16(quoted ? raw.substr(1, raw.size() - 2) : raw), quoted, capacity);
    return true;
}

// Keeps positions in text rather than copies, so the text must outlive the index.
IniIndex::IniIndex(std::u16string_view text) : m_text(text)
{
    // The nameless section takes the entries before the first heading, and it means back() below
    // always has a section to close.
    m_sections.push_back({});
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = position;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const std::u16string_view line = trimmed(text.substr(position, end - position));
        position = end + 1;
        if (line.empty())
            continue;
        if (line.front() == u'[') {
            const std::size_t close = line.rfind(u']');
            if (close != std::u16string_view::npos) {
                // Entries are stored in file order, so a section is the range from firstEntry up
                // to, not including, endEntry. A new heading closes the range before it.
                m_sections.back().endEntry = static_cast<std::uint32_t>(m_entries.size());
                Section section;
                section.name = spanOf(nameOf(line.substr(1, close - 1)));
                section.firstEntry = static_cast<std::uint32_t>(m_entries.size());
                m_sections.push_back(section);
                continue;
            }
        }
        const std::size_t equals = line.find(u'=');
        const std::u16string_view value = equals == std::u16string_view::npos
                                              ? std::u16string_view()
                                              : nameOf(line.substr(equals + 1));
        m_entries.push_back({spanOf(nameOf(line.substr(0, equals))), spanOf(value)});
    }
    m_sections.back().endEntry = static_cast<std::uint32_t>(m_entries.size());

    m_byName.resize(m_sections.size());
    for (std::size_t i = 0; i < m_byName.size(); ++i)
        m_byName[i] = static_cast<std::uint32_t>(i);
    // The sort must be stable: sections of equal name stay in file order, so a binary search lands
    // on the first. With headings [B], [a], [b] the order becomes 0, 2, 1, 3, and "b" finds
    // section 1.
    std::stable_sort(m_byName.begin(), m_byName.end(), [&](std::uint32_t a, std::uint32_t b) {
        // this-> is needed because the constructor's parameter hides the member function text.
        return nameLess(this->text(m_sections[a].name), this->text(m_sections[b].name));
    });
}

IniIndex::Span IniIndex::spanOf(std::u16string_view part) const
{
    // An empty part may be a default view with no pointer into the text, so no offset is computed
    // from it. Other parts must be pieces of m_text.
    if (part.empty())
        return {};
    return {static_cast<std::uint32_t>(part.data() - m_text.data()),
            static_cast<std::uint32_t>(part.size())};
}

std::u16string IniIndex::read(std::u16string_view section, std::u16string_view key,
                              std::size_t capacity) const
{
    if (capacity == 0)
        return {};
    const std::u16string_view wantedSection = nameOf(beforeZero(section));
    const std::u16string_view wantedKey = nameOf(beforeZero(key));
    // The first section of the name; the one of the empty name is always the first section.
    const auto first = std::lower_bound(m_byName.begin(), m_byName.end(), wantedSection,
                                        [&](std::uint32_t index, std::u16string_view name) {
                                            return nameLess(text(m_sections[index].name), name);
                                        });
    // Stays empty when the section or key is missing, so that reads the same as an empty value.
    std::u16string_view raw;
    // lower_bound gives the first name not less than the wanted one, which may be a different
    // name, so equality is still tested.
    if (first != m_byName.end() && sameName(text(m_sections[*first].name), wantedSection)) {
        const Section &found = m_sections[*first];
        // The first entry of the name answers, a line without "=" with nothing.
        for (std::uint32_t i = found.firstEntry; i < found.endEntry; ++i) {
            if (sameName(text(m_entries[i].name), wantedKey)) {
                raw = text(m_entries[i].value);
                break;
            }
        }
    }
    const bool quoted = isQuoted(raw);
    return bufferValue(std::u16string(quoted ? raw.substr(1, raw.size() - 2) : raw), quoted,
                       capacity);
}

} // namespace formats
