/*
 * Serialises a TreeNode hierarchy into the bytes of a version resource. append writes a node and
 * then its children, depth first, into one vector and fills in each header once the node's size is
 * known. The node helpers prepare its input, and buildVersionTree composes them into a root with a
 * string table and a translation.
 */
#include "versiontreebuilder.h"

#include <utility>

namespace {

void put16(std::vector<unsigned char> &out, std::size_t at, std::uint16_t value)
{
    out[at] = static_cast<unsigned char>(value & 0xFF);
    out[at + 1] = static_cast<unsigned char>(value >> 8);
}

void pad4(std::vector<unsigned char> &out)
{
    // Counts from the start of the vector, so the alignment holds only if the root begins at its
    // first byte.
    while (out.size() % 4)
        out.push_back(0);
}

void append(std::vector<unsigned char> &out, const TreeNode &node)
{
    pad4(out);
    // Padding ahead of a node is outside its own length but inside its parent's.
    const std::size_t begin = out.size();
    out.resize(begin + 6);
    for (const char16_t unit : node.key + u'\0') {
        out.push_back(static_cast<unsigned char>(unit & 0xFF));
        out.push_back(static_cast<unsigned char>(unit >> 8));
    }
    pad4(out);
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const TreeNode &child : node.children)
        append(out, child);
    const std::size_t unit = node.type ? 2 : 1;
    // Without an override, "abc" and its NUL, 8 bytes, declare 4 units, while 52 binary bytes
    // declare 52.
    const int valueLength =
        node.valueLength >= 0 ? node.valueLength : static_cast<int>(node.value.size() / unit);
    // Known only now that the children are in place. The field has 16 bits, so a tree must stay
    // within 65535 bytes.
    put16(out, begin, static_cast<std::uint16_t>(out.size() - begin));
    put16(out, begin + 2, static_cast<std::uint16_t>(valueLength));
    put16(out, begin + 4, node.type);
}

} // namespace

TreeNode textNode(std::u16string key, const std::u16string &text)
{
    TreeNode node;
    node.key = std::move(key);
    node.type = 1;
    for (const char16_t unit : text + u'\0') {
        node.value.push_back(static_cast<unsigned char>(unit & 0xFF));
        node.value.push_back(static_cast<unsigned char>(unit >> 8));
    }
    return node;
}

TreeNode binaryNode(std::u16string key, std::vector<unsigned char> bytes)
{
    TreeNode node;
    node.key = std::move(key);
    node.value = std::move(bytes);
    return node;
}

TreeNode blockNode(std::u16string key, std::vector<TreeNode> children)
{
    TreeNode node;
    node.key = std::move(key);
    node.type = 1;
    node.children = std::move(children);
    return node;
}

std::vector<unsigned char> buildTree(const TreeNode &root)
{
    std::vector<unsigned char> out;
    append(out, root);
    return out;
}

std::vector<unsigned char>
buildVersionTree(const std::vector<std::pair<std::u16string, std::u16string>> &strings)
{
    std::vector<TreeNode> values;
    for (const auto &[key, text] : strings)
        values.push_back(textNode(key, text));
    TreeNode root = binaryNode(u"VS_VERSION_INFO", std::vector<unsigned char>(52, 0));
    // The table's key spells the two words of Translation, 0x0409 and 0x04B0, which are stored low
    // byte first.
    root.children = {
        blockNode(u"StringFileInfo", {blockNode(u"040904B0", values)}),
        blockNode(u"VarFileInfo", {binaryNode(u"Translation", {0x09, 0x04, 0xB0, 0x04})})};
    return buildTree(root);
}
