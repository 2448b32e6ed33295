#pragma once

// The pieces of the .reg file reader that reading the whole file and reading one key's values
// share: the file's lines, and what a value line asks for. Private to regfile*.cpp.

#include "formats/regtree.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace formats::regfile::detail {

// The lines of a file one by one, each decoded to UTF-16 on its own, without its line feed and
// a carriage return before it. The file is UTF-16LE when it starts with its byte order mark
// (an odd last byte is dropped), UTF-8 otherwise; a line feed never ends a UTF-8 sequence, so
// decoding line by line gives what decoding the whole file gives. The lines of a UTF-8 file can
// also be had as bytes, to be looked at before they are decoded, or never.
class Lines
{
public:
    explicit Lines(std::string_view bytes);

    bool isUtf16() const { return m_utf16; }

    // The next line, valid until the next call.
    bool next(std::u16string_view &line);

    // The next line of a UTF-8 file as bytes, valid as long as the file's bytes.
    bool nextBytes(std::string_view &bytes);
    // A line that nextBytes gave, decoded as next gives it; valid until the next call.
    std::u16string_view decode(std::string_view bytes);

private:
    // A line longer than the buffer holds replaces it, without the two at once.
    void makeRoom(std::size_t units);

    std::string_view m_bytes;
    std::size_t m_start = 0;
    bool m_utf16 = false;
    std::u16string m_line;
};

std::u16string_view trimLeft(std::u16string_view text);
std::u16string_view trimRight(std::u16string_view text);

enum class Format
{
    Regedit4,
    Version5
};

// The format a header line names (blanks after it allowed); false for any other line.
bool headerFormat(std::u16string_view line, Format &format);

// Reads the header line; false when the file starts with neither header.
bool readHeader(Lines &lines, Format &format);

// What a value line asks for: a value to store, or the name of a value to remove.
struct ValueLine
{
    regtree::Value value;
    bool remove = false;
};

// Reads a line "name"=data or @=data; false for anything malformed.
bool parseValueLine(std::u16string_view text, Format format, ValueLine &line);

// The text of a value line whose first unit is '"' or '@', with the lines it goes on over (while
// it ends in a backslash) joined to it in joined; valid until the next call on lines.
std::u16string_view valueLineText(std::u16string_view line, Lines &lines, std::u16string &joined);

// Applies a value line to key of tree (none: kNoKey), unless it is malformed.
void applyValueLine(std::u16string_view text, Format format, regtree::KeyId key,
                    regtree::Tree &tree);

// Reads the lines after the header into tree: each key line (trimmed, starting with "[") goes to
// keyLine, which gives the key that the values after it go to (or kNoKey), the values to tree.
// The path of a key line "[path]" or "[-path]", up to its last "]", and whether the line removes
// the key; false when the line has no "]".
inline bool keyLinePath(std::u16string_view text, std::u16string_view &path, bool &remove)
{
    const std::size_t close = text.rfind(u']');
    if (close == std::u16string_view::npos)
        return false;
    path = text.substr(1, close - 1);
    remove = !path.empty() && path.front() == u'-';
    if (remove)
        path.remove_prefix(1);
    return true;
}

// True when the names of a key line's path (names, the root's first) lie under the root
// rootName and go no deeper than Windows allows.
template <typename Names> bool namesUnderRoot(const Names &names, std::u16string_view rootName)
{
    return !names.empty() && regtree::equalNames(names.front(), rootName) &&
           names.size() - 1 <= regtree::kMaxKeyDepth;
}

// What a "[-path]" line does: removes the key that the names (the root's first) lead to, when it
// is in the tree.
template <typename Names> void removeNamedKey(regtree::Tree &tree, const Names &names)
{
    regtree::KeyId key = regtree::kRootKey;
    for (std::size_t i = 1; key != regtree::kNoKey && i + 1 < names.size(); ++i)
        key = tree.child(key, names[i]);
    if (key != regtree::kNoKey)
        tree.removeChild(key, names.back());
}

template <typename KeyLine>
void readLines(Lines &lines, Format format, regtree::Tree &tree, KeyLine keyLine)
{
    regtree::KeyId current = regtree::kNoKey;
    std::u16string_view raw;
    std::u16string joined;
    while (lines.next(raw)) {
        const std::u16string_view line = trimLeft(raw);
        if (line.empty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            current = keyLine(trimRight(line));
            continue;
        }
        if (line.front() == u'"' || line.front() == u'@')
            applyValueLine(valueLineText(line, lines, joined), format, current, tree);
    }
}

} // namespace formats::regfile::detail
