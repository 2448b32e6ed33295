#pragma once

// The key lines of a .reg file as a reading of one key sees them: compared with the way to that
// key as they stand, in bytes of UTF-8 or units of UTF-16, and decoded only where they make keys
// on the way. Private to regfilekey.cpp.

#include "formats/regfile.h"
#include "formats/utf.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace formats::regfile::detail {

inline char16_t upperAscii(unsigned char c)
{
    return static_cast<char16_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
}

// True when name (UTF-8 bytes, or UTF-16 units) is name, whose units folded are folded, without
// regard to case.
inline bool sameName(std::string_view bytes, std::u16string_view name, std::u16string_view folded)
{
    // Each unit takes one byte at least; ASCII bytes are their units.
    if (bytes.size() < folded.size())
        return false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80)
            return regtree::equalNames(utf8ToUtf16(bytes), name);
        if (i >= folded.size() || upperAscii(c) != folded[i])
            return false;
    }
    return bytes.size() == folded.size();
}

inline bool sameName(std::u16string_view units, std::u16string_view, std::u16string_view folded)
{
    if (units.size() != folded.size())
        return false;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (regtree::foldCaseUnit(units[i]) != folded[i])
            return false;
    }
    return true;
}

// True when the name has more units than a key name may have.
inline bool tooLongName(std::string_view bytes)
{
    // A unit takes at most three bytes, also where the decoding replaces bytes.
    return bytes.size() > regtree::kMaxKeyNameLength &&
           (bytes.size() > 3 * regtree::kMaxKeyNameLength ||
            utf8ToUtf16(bytes).size() > regtree::kMaxKeyNameLength);
}

inline bool tooLongName(std::u16string_view units)
{
    return units.size() > regtree::kMaxKeyNameLength;
}

inline std::u16string spelling(std::string_view bytes)
{
    return utf8ToUtf16(bytes);
}

inline std::u16string spelling(std::u16string_view units)
{
    return std::u16string(units);
}

// Applies key lines as the whole reading does, to the keys on the way only (those the tree
// holds): each gives the key that the values after it go to when it names the key at the way's
// end, else kNoKey.
template <typename Char> class WayKeys
{
public:
    using View = std::basic_string_view<Char>;

    WayKeys(const KeyRequest &request, regtree::Tree &tree)
        : m_root(request.rootName), m_foldedRoot(regtree::foldCase(request.rootName)),
          m_way(request.way), m_keys(request.way.size(), regtree::kNoKey), m_tree(tree)
    {
        for (const std::u16string &name : m_way)
            m_folded.push_back(regtree::foldCase(name));
    }

    // A key line, trimmed, starting with "[".
    regtree::KeyId operator()(View text)
    {
        // The line before once more changes nothing: a section repeated costs a comparison.
        if (text == View(m_lastLine))
            return m_lastKey;
        m_lastKey = apply(text);
        m_lastLine.assign(text);
        return m_lastKey;
    }

private:
    regtree::KeyId apply(View text);

    std::u16string_view m_root;
    std::u16string m_foldedRoot;
    const std::vector<std::u16string> &m_way;
    std::vector<std::u16string> m_folded;
    // m_keys[i] is the key of the way's first i + 1 names, for i below m_made.
    std::vector<regtree::KeyId> m_keys;
    std::size_t m_made = 0;
    regtree::Tree &m_tree;
    std::vector<std::pair<std::size_t, std::size_t>> m_spelt; // where the names on the way are
    std::basic_string<Char> m_lastLine;
    regtree::KeyId m_lastKey = regtree::kNoKey;
};

template <typename Char> regtree::KeyId WayKeys<Char>::apply(View text)
{
    using regtree::kNoKey;
    const std::size_t close = text.rfind(Char(']'));
    if (close == View::npos)
        return kNoKey;
    View path = text.substr(1, close - 1);
    const bool remove = !path.empty() && path.front() == Char('-');
    if (remove)
        path.remove_prefix(1);
    if (!path.empty() && path.front() == Char('\\'))
        return kNoKey;
    // The names one by one, empty ones skipped, as splitKeyPath splits them: the root's first,
    // then as many as lie on the way (shared). A line that leaves the way can only make keys on
    // it beyond those made already, and is read on only then, to see that it is valid.
    std::size_t names = 0;
    std::size_t shared = 0;
    bool left = false;
    m_spelt.clear();
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(Char('\\'), start);
        if (end == View::npos)
            end = path.size();
        if (end > start) {
            const View name = path.substr(start, end - start);
            if (names == 0) {
                if (!sameName(name, m_root, m_foldedRoot))
                    return kNoKey;
            } else if (!left && names <= m_way.size() &&
                       sameName(name, m_way[names - 1], m_folded[names - 1])) {
                shared = names;
                m_spelt.emplace_back(start, end - start);
            } else {
                left = true;
                if (remove || shared <= m_made || tooLongName(name))
                    return kNoKey;
            }
            if (++names > regtree::kMaxKeyDepth + 1)
                return kNoKey;
        }
        start = end + 1;
    }
    if (names == 0)
        return kNoKey;
    const std::size_t depth = names - 1;
    if (remove) {
        // Removes a key on the way, with the rest of the way below it.
        if (!left && depth >= 1 && depth == shared && shared <= m_made) {
            m_tree.removeChild(depth >= 2 ? m_keys[depth - 2] : regtree::kRootKey,
                               m_way[depth - 1]);
            m_made = depth - 1;
        }
        return kNoKey;
    }
    for (std::size_t i = m_made; i < shared; ++i) {
        const View name = path.substr(m_spelt[i].first, m_spelt[i].second);
        m_keys[i] = m_tree.addChild(i ? m_keys[i - 1] : regtree::kRootKey, spelling(name));
    }
    m_made = std::max(m_made, shared);
    if (left || depth != m_way.size())
        return kNoKey;
    return depth ? m_keys[depth - 1] : regtree::kRootKey;
}

} // namespace formats::regfile::detail
