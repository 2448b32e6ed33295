// Reading one key of a .reg file: the keys on the way to it and the values asked for, as reading
// the whole file would leave them. The file is read in pieces; every other section is passed
// over, and in a UTF-8 file its lines are not even decoded, only looked at for where they end.
#include "formats/regfile.h"

#include "formats/regfilelines.h"
#include "formats/regfilestream.h"
#include "formats/regfileway.h"

#include <algorithm>

namespace formats::regfile {

namespace {

using namespace detail;
using regtree::KeyId;
using regtree::Tree;
using Values = KeyRequest::Values;

template <typename Char> std::basic_string_view<Char> trimmedLeft(std::basic_string_view<Char> t)
{
    while (!t.empty() && isBlankUnit(t.front()))
        t.remove_prefix(1);
    return t;
}

template <typename Char> std::basic_string_view<Char> trimmedRight(std::basic_string_view<Char> t)
{
    while (!t.empty() && isBlankUnit(t.back()))
        t.remove_suffix(1);
    return t;
}

enum class NameMatch
{
    Yes,
    No,
    Unknown // the name goes on over the next line: the joined text tells
};

// Whether the value line text (starting with '"' or '@'; whole when complete, else its start)
// names the value name, without regard to case; folded is name folded. Only the name's units
// are looked at, as parseValueLine reads them.
template <typename Char>
NameMatch namesValue(std::basic_string_view<Char> text, bool complete, std::u16string_view name,
                     std::u16string_view folded)
{
    // What valueLineText keeps of the line: its last backslash goes when it goes on. Of a line
    // in part, the last unit in view stays out, so that an escape is always seen whole.
    std::basic_string_view<Char> kept;
    bool goesOn = true;
    if (complete) {
        kept = trimmedRight(text);
        goesOn = !kept.empty() && kept.back() == Char('\\');
        if (goesOn)
            kept.remove_suffix(1);
    } else {
        kept = text.substr(0, text.size() - 1);
    }
    if (kept.empty())
        return NameMatch::Unknown;
    if (kept.front() == Char('@'))
        return name.empty() ? NameMatch::Yes : NameMatch::No;
    bool plain = true; // no byte beyond ASCII
    bool equal = true;
    std::size_t units = 0;
    std::size_t i = 1;
    for (; i < kept.size() && kept[i] != Char('"'); ++i) {
        if (kept[i] == Char('\\') && i + 1 < kept.size() &&
            (kept[i + 1] == Char('\\') || kept[i + 1] == Char('"')))
            ++i;
        char16_t unit = 0;
        if constexpr (sizeof(Char) == 1) {
            unit = static_cast<unsigned char>(kept[i]);
            plain = plain && unit < 0x80;
        } else {
            unit = kept[i];
        }
        equal = equal && units < folded.size() && regtree::foldCaseUnit(unit) == folded[units];
        ++units;
    }
    if (i == kept.size()) {
        // A name longer than any value name may be is malformed, whatever follows.
        const bool tooLong = kept.size() > 3 * regtree::kMaxValueNameLength + 2;
        return goesOn && !tooLong ? NameMatch::Unknown : NameMatch::No;
    }
    if constexpr (sizeof(Char) == 1) {
        if (!plain) {
            // Decoded as the line is (the quotes end any sequence), then read as parseValueLine
            // reads it.
            const std::u16string quoted = utf8ToUtf16(kept.substr(0, i + 1));
            std::u16string decoded;
            for (std::size_t k = 1; k + 1 < quoted.size(); ++k) {
                if (quoted[k] == u'\\' && (quoted[k + 1] == u'\\' || quoted[k + 1] == u'"'))
                    ++k;
                decoded += quoted[k];
            }
            return regtree::equalNames(decoded, name) ? NameMatch::Yes : NameMatch::No;
        }
    }
    return equal && units == folded.size() ? NameMatch::Yes : NameMatch::No;
}

template <typename Lines> class KeyReader
{
public:
    using Char = typename Lines::Char;
    using View = std::basic_string_view<Char>;

    KeyReader(Lines &lines, Format format, const KeyRequest &request, Tree &tree)
        : m_lines(lines), m_format(format), m_request(request), m_values(request.values),
          m_folded(regtree::foldCase(request.valueName)), m_tree(tree), m_keyLine(request, tree)
    {
        // A name of ASCII without quotes or backslashes is compared as bytes when passing over.
        m_plainName = std::all_of(m_folded.begin(), m_folded.end(),
                                  [](char16_t c) { return c < 0x80 && c != u'"' && c != u'\\'; });
        for (std::size_t i = 0; m_plainName && i < m_folded.size(); ++i)
            m_plain += static_cast<char>(m_folded[i]);
    }

    // Reads the lines after the header; false when values went over the budget.
    bool read()
    {
        View line;
        bool complete = false;
        for (;;) {
            passOver();
            if (!m_lines.next(line, complete))
                break;
            std::size_t first = 0;
            while (first < line.size() && isBlankUnit(line[first]))
                ++first;
            if (first == line.size())
                continue;
            const Char lead = line[first];
            if (lead == Char('[')) {
                if (!complete)
                    line = m_lines.readWhole();
                m_current = m_keyLine(trimmedRight(trimmedLeft(line)));
            } else if (lead == Char('"') || lead == Char('@')) {
                valueLine(line.substr(first), complete);
            } else if (!complete) {
                LineTail<Char> tail;
                m_lines.skipRest(tail);
            }
        }
        return m_complete;
    }

private:
    // How lines can be passed over in bulk now: not (0), all values (1), all but those that may
    // be the value asked for (2).
    int bulk() const
    {
        if (m_current == regtree::kNoKey || m_values == Values::None)
            return 1;
        return m_values == Values::One && m_plainName ? 2 : 0;
    }

    // Lines nothing is wanted of, and value lines not asked for, as bytes in bulk, with the key
    // lines among them, as far as they leave it so.
    void passOver()
    {
        for (int mode = bulk(); mode != 0;) {
            skipAfter(m_lines.passOver(mode == 2 ? &m_plain : nullptr, [&](View text) {
                m_current = m_keyLine(text);
                return bulk() == mode;
            }));
            const int now = bulk();
            if (now == mode)
                return;
            mode = now;
        }
    }

    bool wanted(View text, bool complete) const
    {
        if (m_current == regtree::kNoKey || m_values == Values::None)
            return false;
        return m_values == Values::All ||
               namesValue(text, complete, m_request.valueName, m_folded) != NameMatch::No;
    }

    void valueLine(View text, bool complete)
    {
        if (!wanted(text, complete)) {
            skipValue(text, complete);
            return;
        }
        if (!complete) {
            if (overBudget(text.size())) {
                stopValues();
                skipValue(text, complete);
                return;
            }
            text = trimmedLeft(m_lines.readWhole());
        }
        // As valueLineText joins the lines it goes on over.
        std::u16string_view joined = regfile::detail::trimRight(m_lines.decode(text));
        if (!joined.empty() && joined.back() == u'\\') {
            m_joined.assign(joined);
            View more;
            bool whole = false;
            while (!m_joined.empty() && m_joined.back() == u'\\') {
                // Values that go over the budget are not all kept: not one more line is joined.
                if (overBudget(m_joined.size() * 2)) {
                    stopValues();
                    skipAfter(trailingBackslashes(m_joined));
                    return;
                }
                if (!m_lines.next(more, whole))
                    break;
                if (!whole && overBudget(m_joined.size() * 2 + more.size())) {
                    stopValues();
                    skipAfter(skipLine(more, whole, trailingBackslashes(m_joined)));
                    return;
                }
                if (!whole)
                    more = m_lines.readWhole();
                m_joined.pop_back();
                m_joined += regfile::detail::trimRight(trimLeft(m_lines.decode(more)));
            }
            joined = m_joined;
        }
        // Of a line whose name could not be told before, only the value asked for is kept.
        ValueLine parsed;
        if (!parseValueLine(joined, m_format, parsed) ||
            (m_values == Values::One &&
             !regtree::equalNames(parsed.value.name, m_request.valueName)))
            return;
        if (parsed.remove)
            m_tree.removeValue(m_current, parsed.value.name);
        else
            m_tree.setValue(m_current, parsed.value.name, parsed.value.type,
                            std::move(parsed.value.data));
        m_spent += joined.size() * 2;
        if (overBudget(0))
            stopValues();
    }

    bool overBudget(std::size_t more) const
    {
        return m_values == Values::All && m_spent + more > m_request.valueBudget;
    }

    void stopValues()
    {
        m_values = Values::None;
        m_complete = false;
    }

    static std::uint64_t trailingBackslashes(std::u16string_view text)
    {
        std::size_t count = 0;
        while (count < text.size() && text[text.size() - 1 - count] == u'\\')
            ++count;
        return count;
    }

    // Passes over a value line and the lines it goes on over, as valueLineText joins them:
    // while the joined text ends in a backslash, that backslash goes and the next line, trimmed,
    // is appended.
    void skipValue(View text, bool complete)
    {
        LineTail<Char> tail;
        if (complete)
            tail.feed(text);
        else
            m_lines.skipRest(tail);
        skipAfter(tail.trailing());
    }

    // Passes over the lines that a joined text ending in that many backslashes goes on over.
    void skipAfter(std::uint64_t backslashes)
    {
        backslashes = m_lines.passContinuation(backslashes);
        View more;
        bool complete = false;
        while (backslashes > 0 && m_lines.next(more, complete))
            backslashes = skipLine(more, complete, backslashes);
    }

    // Passes over one line that a joined text ending in that many backslashes goes on over: how
    // many the text ends in then.
    std::uint64_t skipLine(View line, bool complete, std::uint64_t backslashes)
    {
        --backslashes;
        LineTail<Char> tail;
        if (complete)
            tail.feed(line);
        else
            m_lines.skipRest(tail);
        if (tail.empty())
            return backslashes;
        return tail.onlyBackslashes() ? backslashes + tail.trailing() : tail.trailing();
    }

    Lines &m_lines;
    Format m_format;
    const KeyRequest &m_request;
    Values m_values;
    std::u16string m_folded;
    bool m_plainName = false;
    std::string m_plain;
    Tree &m_tree;
    WayKeys<Char> m_keyLine;
    KeyId m_current = regtree::kNoKey;
    std::u16string m_joined;
    std::size_t m_spent = 0;
    bool m_complete = true;
};

// Reads the header line as readHeader does.
bool readHeaderLine(ChunkLines &lines, Format &format)
{
    std::string_view first;
    bool complete = false;
    if (!lines.next(first, complete) || lines.droppedBlanks())
        return false;
    std::u16string text;
    if (lines.isUtf16()) {
        for (std::size_t i = 0; i + 1 < first.size(); i += 2)
            text += static_cast<char16_t>(static_cast<unsigned char>(first[i]) |
                                          static_cast<unsigned char>(first[i + 1]) << 8);
    } else {
        // A header is short: of a longer line, only one that goes on in blanks can be one.
        LineTail<char> tail(64);
        if (complete)
            tail.feed(first);
        else
            lines.skipRest(tail);
        if (tail.empty() || tail.contentEnd() > tail.start().size())
            return false;
        text =
            utf8ToUtf16(std::string_view(tail.start()).substr(0, std::size_t(tail.contentEnd())));
    }
    return regfile::detail::headerFormat(text, format);
}

} // namespace

KeyReading readKey(Reader &reader, const KeyRequest &request, Tree &tree)
{
    KeyReading reading;
    ChunkLines lines(reader, request.lineLimit);
    Format format;
    if (!readHeaderLine(lines, format))
        return reading;
    reading.header = true;
    if (lines.isUtf16()) {
        Utf16Lines units(lines);
        reading.valuesComplete = KeyReader<Utf16Lines>(units, format, request, tree).read();
    } else {
        Utf8Lines bytes(lines);
        reading.valuesComplete = KeyReader<Utf8Lines>(bytes, format, request, tree).read();
    }
    return reading;
}

bool hasHeader(Reader &reader)
{
    ChunkLines lines(reader, std::size_t(64) << 10);
    Format format;
    return readHeaderLine(lines, format);
}

bool parseKey(std::string_view bytes, std::u16string_view rootName,
              const std::vector<std::u16string> &way, Tree &tree)
{
    MemoryReader reader(bytes);
    return readKey(reader, {rootName, way}, tree).header;
}

} // namespace formats::regfile
