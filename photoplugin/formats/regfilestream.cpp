#include "formats/regfilestream.h"

#include "formats/utf.h"

#include <algorithm>
#include <cstring>

namespace formats::regfile {

Reader::~Reader() = default;

MemoryReader::MemoryReader(std::string_view bytes, std::size_t piece)
    : m_bytes(bytes), m_piece(std::max<std::size_t>(piece, 1))
{}

std::string_view Reader::contiguous() const
{
    return {};
}

std::string_view MemoryReader::contiguous() const
{
    return m_piece == std::size_t(-1) ? m_bytes : std::string_view();
}

std::size_t MemoryReader::read(char *buffer, std::size_t size)
{
    const std::size_t count = std::min({size, m_piece, m_bytes.size()});
    std::memcpy(buffer, m_bytes.data(), count);
    m_bytes.remove_prefix(count);
    return count;
}

} // namespace formats::regfile

namespace formats::regfile::detail {

namespace {

// What one read asks for at least: few calls for a large file, little memory.
constexpr std::size_t kPiece = 256 << 10;

} // namespace

ChunkLines::ChunkLines(Reader &reader, std::size_t limit)
    : m_reader(reader), m_limit(std::max<std::size_t>(limit, 1))
{
    // Bytes that lie in memory already are read where they are.
    if (const std::string_view bytes = reader.contiguous(); !bytes.empty()) {
        m_data = bytes.data();
        m_end = bytes.size();
        m_atEnd = true;
    }
    while (m_end < 3 && fill()) {
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(m_data[i]); };
    if (m_end >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        m_utf16 = true;
        m_begin = 2;
        // A file of an odd size read to its end already.
        if (m_atEnd && m_end % 2)
            --m_end;
    } else if (m_end >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        m_begin = 3;
    }
}

bool ChunkLines::fill()
{
    if (m_atEnd)
        return false;
    if (m_begin > 0) {
        std::memmove(&m_buffer[0], m_buffer.data() + m_begin, m_end - m_begin);
        m_base += m_begin;
        m_end -= m_begin;
        m_scan -= std::min(m_scan, m_begin);
        m_begin = 0;
    }
    if (m_buffer.size() - m_end < kPiece / 2)
        m_buffer.resize(std::max(m_buffer.size() * 2, m_end + kPiece));
    m_data = m_buffer.data();
    const std::size_t count = m_reader.read(&m_buffer[m_end], m_buffer.size() - m_end);
    if (count == 0) {
        m_atEnd = true;
        // In UTF-16 an odd last byte is no unit.
        if (m_utf16 && (m_base + m_end) % 2)
            --m_end;
        return false;
    }
    m_end += count;
    return true;
}

std::size_t ChunkLines::findEnd()
{
    if (!m_utf16) {
        const void *found = std::memchr(m_data + m_scan, '\n', m_end - m_scan);
        if (found)
            return static_cast<std::size_t>(static_cast<const char *>(found) - m_data);
        m_scan = m_end;
        return std::string_view::npos;
    }
    // Units start at even offsets of the file (the byte order mark takes two bytes).
    std::size_t at = m_scan + (m_base + m_scan) % 2;
    for (; at + 1 < m_end; at += 2) {
        if (m_data[at] == '\n' && m_data[at + 1] == 0)
            return at;
    }
    m_scan = at;
    return std::string_view::npos;
}

std::string_view ChunkLines::take(std::size_t end)
{
    std::string_view line(m_data + m_begin, end - m_begin);
    const std::size_t terminator = m_utf16 ? 2 : 1;
    m_begin = std::min(end + terminator, m_end);
    if (!m_utf16 && !line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    else if (m_utf16 && line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == 0)
        line.remove_suffix(2);
    return line;
}

bool ChunkLines::next(std::string_view &line, bool &complete)
{
    m_dropped = false;
    m_scan = m_begin;
    for (;;) {
        if (m_begin == m_end && m_atEnd)
            return false;
        if (const std::size_t end = findEnd(); end != std::string_view::npos) {
            line = take(end);
            complete = true;
            return true;
        }
        if (m_atEnd) {
            line = take(m_end);
            complete = true;
            return true;
        }
        if (!m_utf16 && m_end - m_begin >= m_limit) {
            // Blanks that begin a line are dropped as they come: what follows them is the line.
            std::size_t first = m_begin;
            while (first < m_end && isBlankUnit(m_data[first]))
                ++first;
            if (first == m_begin) {
                line = std::string_view(m_data + m_begin, m_end - m_begin);
                complete = false;
                return true;
            }
            m_dropped = true;
            m_begin = first;
        }
        fill();
    }
}

void ChunkLines::skipRest(LineTail<char> &tail)
{
    for (;;) {
        m_scan = m_begin;
        if (const std::size_t end = findEnd(); end != std::string_view::npos || m_atEnd) {
            tail.feed(take(end != std::string_view::npos ? end : m_end));
            return;
        }
        // The last byte stays: it may be the carriage return before the line feed.
        if (m_end - m_begin > 1) {
            tail.feed(std::string_view(m_data + m_begin, m_end - m_begin - 1));
            m_begin = m_end - 1;
        }
        fill();
    }
}

std::string_view ChunkLines::readWhole()
{
    for (;;) {
        if (const std::size_t end = findEnd(); end != std::string_view::npos)
            return take(end);
        if (m_atEnd || !fill()) {
            m_scan = m_begin;
            if (const std::size_t end = findEnd(); end != std::string_view::npos)
                return take(end);
            return take(m_end);
        }
    }
}

// True unless the value line text (from its '"' or '@') surely names another value than the one
// whose folded ASCII name (without quotes or backslashes) is name: a name of another length, or
// with a backslash or a quote in it (the escapes give one of them), or a byte beyond ASCII
// (never folded to ASCII). A name that the line's last backslash cuts, where the line goes on
// over the next, is not told.
bool mayName(std::string_view text, const std::string &name)
{
    while (!text.empty() && isBlankUnit(text.back()))
        text.remove_suffix(1);
    if (text.front() == '@')
        return name.empty();
    for (std::size_t i = 1; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"')
            return i == name.size() + 1;
        if (c == '\\')
            return i + 1 == text.size();
        if (i > name.size() ||
            (c >= 'a' && c <= 'z' ? c - 32 : c) != static_cast<unsigned char>(name[i - 1]))
            return false;
    }
    return true;
}

bool ChunkLines::nextInView(std::string_view &line, std::size_t &end)
{
    for (;;) {
        const void *found = std::memchr(m_data + m_begin, '\n', m_end - m_begin);
        if (found) {
            end = static_cast<std::size_t>(static_cast<const char *>(found) - m_data);
            line = std::string_view(m_data + m_begin, end - m_begin);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            return true;
        }
        if (m_atEnd || m_end - m_begin >= m_limit)
            return false;
        fill();
    }
}

std::uint64_t ChunkLines::passContinuation(std::uint64_t backslashes)
{
    std::string_view line;
    std::size_t end = 0;
    while (backslashes > 0 && nextInView(line, end)) {
        --backslashes;
        LineTail<char> tail;
        tail.feed(line);
        if (!tail.empty())
            backslashes = tail.onlyBackslashes() ? backslashes + tail.trailing() : tail.trailing();
        m_begin = end + 1;
    }
    return backslashes;
}

std::u16string_view Utf8Lines::decode(std::string_view bytes)
{
    // Most lines are ASCII: widened in the buffer of the line before.
    m_decoded.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
            m_decoded = utf8ToUtf16(bytes);
            break;
        }
        m_decoded[i] = static_cast<unsigned char>(bytes[i]);
    }
    return m_decoded;
}

bool Utf16Lines::next(std::u16string_view &line, bool &complete)
{
    std::string_view bytes;
    if (!m_lines.next(bytes, complete))
        return false;
    m_line.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < m_line.size(); ++i)
        m_line[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                          static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    line = m_line;
    complete = true;
    return true;
}

} // namespace formats::regfile::detail
