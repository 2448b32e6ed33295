#pragma once

// The lines of a .reg file read from a regfile::Reader in pieces, so that reading a file of any
// size holds a piece and a line of it, never the whole. Private to regfile*.cpp.

#include "formats/regfile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace formats::regfile::detail {

template <typename Char> bool isBlankUnit(Char c)
{
    return c == Char(' ') || c == Char('\t');
}

// What the end of a line is, from its pieces fed in order: whether it holds anything but blanks,
// how many backslashes end it once trimmed, and whether it is nothing but backslashes then.
// That is all a value line that is passed over needs to be known by.
template <typename Char> class LineTail
{
public:
    // Keeps the line's first capture units too.
    explicit LineTail(std::size_t capture = 0) : m_capture(capture) {}

    void feed(std::basic_string_view<Char> piece)
    {
        if (m_start.size() < m_capture)
            m_start.append(piece.substr(0, m_capture - m_start.size()));
        std::size_t end = piece.size();
        while (end > 0 && isBlankUnit(piece[end - 1]))
            --end;
        if (end > 0) {
            if (m_first == kNone) {
                std::size_t begin = 0;
                while (isBlankUnit(piece[begin]))
                    ++begin;
                m_first = m_offset + begin;
            }
            std::size_t run = 0;
            while (run < end && piece[end - 1 - run] == Char('\\'))
                ++run;
            // A run from the piece's start goes on from the one before when nothing lies between.
            m_trailing = run == end && m_last == m_offset ? m_trailing + run : run;
            m_last = m_offset + end;
        }
        m_offset += piece.size();
    }

    bool empty() const { return m_first == kNone; }
    std::uint64_t trailing() const { return m_trailing; }
    bool onlyBackslashes() const { return !empty() && m_last - m_first == m_trailing; }
    // One past the last unit that is no blank.
    std::uint64_t contentEnd() const { return m_last; }
    const std::basic_string<Char> &start() const { return m_start; }

private:
    static constexpr std::uint64_t kNone = ~std::uint64_t(0);
    std::uint64_t m_offset = 0;
    std::uint64_t m_first = kNone; // the first unit that is no blank
    std::uint64_t m_last = 0;      // one past the last
    std::uint64_t m_trailing = 0;
    std::size_t m_capture;
    std::basic_string<Char> m_start;
};

// The lines of a file one by one as bytes, without their line feed (in UTF-16LE the unit 000A)
// and a carriage return before it. A file that starts with the UTF-16LE byte order mark is
// UTF-16LE (an odd last byte is dropped), any other UTF-8 (its byte order mark dropped). A UTF-8
// line longer than the limit is given in part, from its first byte that is no blank, and then
// passed over or read whole; a UTF-16 line is always given whole.
class ChunkLines
{
public:
    ChunkLines(Reader &reader, std::size_t limit);

    bool isUtf16() const { return m_utf16; }

    // The next line, valid until the next call: whole (complete), or its first part of at least
    // the limit's size. After a part, skipRest or readWhole must come before the next call.
    bool next(std::string_view &line, bool &complete);
    // The rest of the line given in part passed over, the whole line (from the part on) fed to
    // tail.
    void skipRest(LineTail<char> &tail);
    // The whole of the line given in part, valid until the next call.
    std::string_view readWhole();

    // Passes over the lines that follow, of a UTF-8 file, up to a value line that may name the
    // value whose folded ASCII name is name (none: no value line stops it), taking value lines
    // with the lines they go on over as valueLineText joins them; each key line (trimmed) goes
    // to keyLine, and when that gives false the lines after it are left. Stops before such a
    // value line, or before one longer than the limit or the last: gives how many backslashes
    // the joined text it stopped in ends in (0 when it stopped between values).
    template <typename KeyLine> std::uint64_t passOver(const std::string *name, KeyLine keyLine);
    // Passes over the lines that a joined text ending in that many backslashes goes on over, as
    // far as they are no longer than the limit and not the last: how many it ends in then.
    std::uint64_t passContinuation(std::uint64_t backslashes);

    // True when the line given last started with blanks that were dropped.
    bool droppedBlanks() const { return m_dropped; }

private:
    // The next line whole in view (up to the limit, not the last): its bytes and its end.
    bool nextInView(std::string_view &line, std::size_t &end);
    // The line end at or after m_scan, or npos (m_scan then says where to go on).
    std::size_t findEnd();
    // Moves what is left to the buffer's front and reads more after it; false at the end.
    bool fill();
    std::string_view take(std::size_t end);

    Reader &m_reader;
    std::size_t m_limit;
    std::string m_buffer;
    const char *m_data = nullptr; // the buffer's bytes, or the reader's own
    std::uint64_t m_base = 0;     // the file offset of m_buffer[0]
    std::size_t m_begin = 0;      // the line's start
    std::size_t m_end = 0;        // the end of what was read
    std::size_t m_scan = 0;
    bool m_atEnd = false;
    bool m_utf16 = false;
    bool m_dropped = false;
};

// The lines of a UTF-8 file as bytes, decoded on request.
class Utf8Lines
{
public:
    using Char = char;
    explicit Utf8Lines(ChunkLines &lines) : m_lines(lines) {}

    bool next(std::string_view &line, bool &complete) { return m_lines.next(line, complete); }
    void skipRest(LineTail<char> &tail) { m_lines.skipRest(tail); }
    std::string_view readWhole() { return m_lines.readWhole(); }
    std::u16string_view decode(std::string_view bytes);
    template <typename KeyLine> std::uint64_t passOver(const std::string *name, KeyLine keyLine)
    {
        return m_lines.passOver(name, keyLine);
    }
    std::uint64_t passContinuation(std::uint64_t backslashes)
    {
        return m_lines.passContinuation(backslashes);
    }

private:
    ChunkLines &m_lines;
    std::u16string m_decoded;
};

// The lines of a UTF-16LE file, each decoded whole.
class Utf16Lines
{
public:
    using Char = char16_t;
    explicit Utf16Lines(ChunkLines &lines) : m_lines(lines) {}

    bool next(std::u16string_view &line, bool &complete);
    // Lines come whole: never called.
    void skipRest(LineTail<char16_t> &) {}
    std::u16string_view readWhole() { return m_line; }
    std::u16string_view decode(std::u16string_view units) { return units; }
    // Every line is looked at.
    template <typename KeyLine> std::uint64_t passOver(const std::string *, KeyLine) { return 0; }
    std::uint64_t passContinuation(std::uint64_t backslashes) { return backslashes; }

private:
    ChunkLines &m_lines;
    std::u16string m_line;
};

// True unless the value line text (from its '"' or '@') surely names another value than the
// one whose folded ASCII name is name.
bool mayName(std::string_view text, const std::string &name);

template <typename KeyLine>
std::uint64_t ChunkLines::passOver(const std::string *name, KeyLine keyLine)
{
    std::string_view line;
    std::size_t end = 0;
    while (nextInView(line, end)) {
        std::size_t first = 0;
        while (first < line.size() && isBlankUnit(line[first]))
            ++first;
        std::uint64_t backslashes = 0;
        if (first < line.size()) {
            const char lead = line[first];
            std::size_t last = line.size();
            while (isBlankUnit(line[last - 1]))
                --last;
            if (lead == '[') {
                m_begin = end + 1;
                if (!keyLine(line.substr(first, last - first)))
                    return 0;
                continue;
            }
            if (lead == '"' || lead == '@') {
                if (name && mayName(line.substr(first), *name))
                    return 0;
                while (last > first && line[last - 1] == '\\') {
                    --last;
                    ++backslashes;
                }
            }
        }
        m_begin = end + 1;
        if (backslashes > 0 && (backslashes = passContinuation(backslashes)) > 0)
            return backslashes;
    }
    return 0;
}

} // namespace formats::regfile::detail
