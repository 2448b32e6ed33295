#include "formats/versiontree.h"

#include "formats/bytesource.h"

#include <algorithm>
#include <vector>

namespace formats::versionlib {

namespace {

constexpr std::size_t kNodeHeaderSize = 6;

std::size_t align4(std::size_t offset)
{
    return (offset + 3) & ~std::size_t(3);
}

struct Node
{
    std::size_t end;
    std::size_t key;       // first byte of the key
    std::size_t keyLength; // UTF-16 units before the NUL
    std::size_t value;     // first byte of the value
    std::uint32_t valueLength;
    bool text;
    std::size_t children; // first byte of the first child
    bool textFills;       // the declared length, read as UTF-16 units, reaches the node's end
};

// The node at begin, which must end at limit at the latest, its children where its type puts
// them.
std::optional<Node> parseHeader(const unsigned char *tree, std::size_t begin, std::size_t limit)
{
    if (begin > limit || limit - begin < kNodeHeaderSize)
        return std::nullopt;
    const std::size_t length = loadU16(tree + begin);
    if (length < kNodeHeaderSize || length > limit - begin)
        return std::nullopt;
    Node node{};
    node.end = begin + length;
    node.key = begin + kNodeHeaderSize;
    std::size_t at = node.key;
    for (;; at += 2) {
        if (node.end - at < 2)
            return std::nullopt;
        if (loadU16(tree + at) == 0)
            break;
    }
    node.keyLength = (at - node.key) / 2;
    const std::size_t declared = loadU16(tree + begin + 2);
    node.text = loadU16(tree + begin + 4) != 0;
    const std::size_t unit = node.text ? 2 : 1;
    node.value = std::min(align4(at + 2), node.end);
    node.valueLength =
        static_cast<std::uint32_t>(std::min(declared, (node.end - node.value) / unit));
    node.children = std::min(align4(node.value + declared * unit), node.end);
    node.textFills = align4(node.value + declared * 2) >= node.end;
    return node;
}

// The node at begin, as parseHeader gives it; but a node typed binary whose children do not
// start with a node, and whose declared length read as UTF-16 units reaches its end, is a
// string with a wrong type field (the system still reads it as a string): what follows the
// bytes its type counts is the rest of its text, and it has no children.
std::optional<Node> parseNode(const unsigned char *tree, std::size_t begin, std::size_t limit)
{
    std::optional<Node> node = parseHeader(tree, begin, limit);
    if (node && !node->text && node->textFills && node->end - node->children >= kNodeHeaderSize &&
        loadU16(tree + node->children) != 0 && !parseHeader(tree, node->children, node->end))
        node->children = node->end;
    return node;
}

// Calls visit with each child of node in order while visit returns true. Returns false when
// a child is malformed.
template <typename Visit>
bool forEachChild(const unsigned char *tree, const Node &node, Visit visit)
{
    std::size_t at = node.children;
    while (node.end - at >= kNodeHeaderSize) {
        if (loadU16(tree + at) == 0)
            return true;
        const std::optional<Node> child = parseNode(tree, at, node.end);
        if (!child)
            return false;
        if (!visit(*child))
            return true;
        at = std::min(align4(child->end), node.end);
    }
    return true;
}

char16_t foldAscii(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? char16_t(unit - u'A' + u'a') : unit;
}

bool keyEquals(const unsigned char *tree, const Node &node, std::u16string_view name)
{
    if (node.keyLength != name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (foldAscii(loadU16(tree + node.key + 2 * i)) != foldAscii(name[i]))
            return false;
    }
    return true;
}

} // namespace

bool isWellFormedVersionTree(const unsigned char *tree, std::size_t size)
{
    const std::optional<Node> root = parseNode(tree, 0, size);
    if (!root)
        return false;
    std::vector<Node> pending{*root};
    while (!pending.empty()) {
        const Node node = pending.back();
        pending.pop_back();
        const bool wellFormed = forEachChild(tree, node, [&pending](const Node &child) {
            pending.push_back(child);
            return true;
        });
        if (!wellFormed)
            return false;
    }
    return true;
}

std::optional<VersionValue> findVersionValue(const unsigned char *tree, std::size_t size,
                                             std::u16string_view subBlock)
{
    std::optional<Node> node = parseNode(tree, 0, size);
    while (node && !subBlock.empty()) {
        const std::size_t separator = subBlock.find(u'\\');
        const std::u16string_view name = subBlock.substr(0, separator);
        subBlock.remove_prefix(separator == std::u16string_view::npos ? subBlock.size()
                                                                      : separator + 1);
        if (name.empty())
            continue;
        std::optional<Node> match;
        forEachChild(tree, *node, [&](const Node &child) {
            if (keyEquals(tree, child, name))
                match = child;
            return !match;
        });
        node = match;
    }
    if (!node)
        return std::nullopt;
    const bool block = node->end - node->children >= kNodeHeaderSize &&
                       loadU16(tree + node->children) != 0 &&
                       parseNode(tree, node->children, node->end).has_value();
    return VersionValue{node->value, node->valueLength, node->end, node->text, block};
}

} // namespace formats::versionlib
