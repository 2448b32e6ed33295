/*
 * Builds a registry tree from the text of a .reg file. parse reads the header first, since
 * readLines needs the format it yields, and both work on the same Lines object. For key lines
 * readLines calls back into applyKeyLine, whose result decides where the following values go.
 */
#include "formats/regfile.h"

#include "formats/regfilelines.h"

#include <vector>

namespace formats::regfile {

namespace {

using namespace detail;
using regtree::KeyId;
using regtree::Tree;

// Applies a key line: gives the key that the following values go to, or kNoKey.
KeyId applyKeyLine(std::u16string_view text, std::u16string_view rootName, Tree &tree)
{
    std::u16string_view path;
    bool remove = false;
    if (!keyLinePath(text, path, remove))
        return regtree::kNoKey;
    std::vector<std::u16string> names;
    if (regtree::splitKeyPath(path, names) != kErrorSuccess || !namesUnderRoot(names, rootName))
        return regtree::kNoKey;
    if (remove) {
        // The first name is the root itself, so a deletion line naming only the root removes
        // nothing.
        if (names.size() >= 2)
            removeNamedKey(tree, names);
        return regtree::kNoKey;
    }
    KeyId key = regtree::kRootKey;
    // Starts at 1 because the tree's root already stands for names[0].
    for (std::size_t i = 1; i < names.size(); ++i)
        key = tree.addChild(key, names[i]);
    return key;
}

} // namespace

bool hasHeader(std::string_view bytes)
{
    Lines lines(bytes);
    Format format;
    return readHeader(lines, format);
}

bool parse(std::string_view bytes, std::u16string_view rootName, Tree &tree)
{
    Lines lines(bytes);
    Format format;
    if (!readHeader(lines, format))
        return false;
    readLines(lines, format, tree,
              [&](std::u16string_view line) { return applyKeyLine(line, rootName, tree); });
    return true;
}

} // namespace formats::regfile
