// Reading one key of a .reg file: the keys on the way to it and its values, as reading the whole
// file would leave them. Every other section is passed over; in a UTF-8 file its lines are not
// even decoded, only looked at for where they end.
#include "formats/regfile.h"

#include "formats/regfilelines.h"

#include <vector>

namespace platform::regfile {

namespace {

using namespace detail;
using regtree::KeyId;
using regtree::Tree;

// Applies a key line as the whole reading does, to the keys on the way only: gives the key that
// the following values go to when the line names the key at the way's end, else kNoKey.
class KeyLineOnWay
{
public:
    KeyLineOnWay(std::u16string_view rootName, const std::vector<std::u16string> &way, Tree &tree)
        : m_rootName(rootName), m_way(way), m_tree(tree)
    {}

    KeyId operator()(std::u16string_view text)
    {
        std::u16string_view path;
        bool remove = false;
        if (!keyLinePath(text, path, remove))
            return regtree::kNoKey;
        std::vector<std::u16string_view> &names = m_names;
        if (regtree::splitKeyPathViews(path, names) != kErrorSuccess ||
            !namesUnderRoot(names, m_rootName))
            return regtree::kNoKey;
        if (remove) {
            // A key off the way is not in the tree: nothing is removed then.
            if (names.size() >= 2)
                removeNamedKey(m_tree, names);
            return regtree::kNoKey;
        }
        KeyId key = regtree::kRootKey;
        // The keys the line makes as far as they lie on the way.
        for (std::size_t i = 1; i < names.size(); ++i) {
            if (i > m_way.size() || !regtree::equalNames(names[i], m_way[i - 1]))
                return regtree::kNoKey;
            key = m_tree.addChild(key, names[i]);
        }
        return names.size() - 1 == m_way.size() ? key : regtree::kNoKey;
    }

private:
    std::u16string_view m_rootName;
    const std::vector<std::u16string> &m_way;
    Tree &m_tree;
    std::vector<std::u16string_view> m_names; // reused from line to line
};

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmedBytes(std::string_view text)
{
    while (!text.empty() && isBlankByte(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlankByte(text.back()))
        text.remove_suffix(1);
    return text;
}

std::size_t trailingBackslashes(std::string_view text)
{
    std::size_t count = 0;
    while (count < text.size() && text[text.size() - 1 - count] == '\\')
        ++count;
    return count;
}

// Passes over a value line of a key that is not wanted and the lines it goes on over, as
// valueLineText joins them: while the joined text ends in a backslash, that backslash goes and
// the next line, trimmed, is appended.
void skipValueLine(std::string_view line, Lines &lines)
{
    std::size_t backslashes = trailingBackslashes(trimmedBytes(line));
    std::string_view more;
    while (backslashes > 0 && lines.nextBytes(more)) {
        --backslashes;
        const std::string_view text = trimmedBytes(more);
        const std::size_t trailing = trailingBackslashes(text);
        if (!text.empty())
            backslashes = trailing == text.size() ? backslashes + trailing : trailing;
    }
}

// The UTF-8 file's lines after the header, looked at as bytes: only key lines and the value
// lines of the wanted key are decoded.
void readUtf8Lines(Lines &lines, Format format, Tree &tree, KeyLineOnWay &keyLine)
{
    KeyId current = regtree::kNoKey;
    std::string_view bytes;
    std::u16string joined;
    while (lines.nextBytes(bytes)) {
        std::size_t first = 0;
        while (first < bytes.size() && isBlankByte(bytes[first]))
            ++first;
        if (first == bytes.size())
            continue;
        const char lead = bytes[first];
        if (lead == '[') {
            current = keyLine(trimRight(trimLeft(lines.decode(bytes))));
        } else if ((lead == '"' || lead == '@') && current == regtree::kNoKey) {
            skipValueLine(bytes, lines);
        } else if (lead == '"' || lead == '@') {
            const std::u16string_view line = trimLeft(lines.decode(bytes));
            applyValueLine(valueLineText(line, lines, joined), format, current, tree);
        }
    }
}

} // namespace

bool parseKey(std::string_view bytes, std::u16string_view rootName,
              const std::vector<std::u16string> &way, Tree &tree)
{
    Lines lines(bytes);
    Format format;
    if (!readHeader(lines, format))
        return false;
    KeyLineOnWay keyLine(rootName, way, tree);
    if (lines.isUtf16())
        readLines(lines, format, tree, keyLine);
    else
        readUtf8Lines(lines, format, tree, keyLine);
    return true;
}

} // namespace platform::regfile
