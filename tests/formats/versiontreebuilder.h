#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A node of a version tree to build: its key, type (0 binary, else text), value and children.
// valueLength is what the node's header declares: by default the value's length in units of
// its type (text values carry their NUL).
struct TreeNode
{
    std::u16string key;
    std::uint16_t type = 0;
    std::vector<unsigned char> value;
    int valueLength = -1;
    std::vector<TreeNode> children;
};

// A text node: the value is text and its NUL.
TreeNode textNode(std::u16string key, const std::u16string &text);

// A binary node holding bytes.
TreeNode binaryNode(std::u16string key, std::vector<unsigned char> bytes);

// A node without a value, holding children.
TreeNode blockNode(std::u16string key, std::vector<TreeNode> children);

// The bytes of the tree whose root is root, laid out as resource compilers lay it out: each
// value and child on a multiple of 4 bytes, each node's length covering its children.
std::vector<unsigned char> buildTree(const TreeNode &root);

// A tree like the one resource compilers write for one translation (language 0x0409, code page
// 1200) with the given strings.
std::vector<unsigned char>
buildVersionTree(const std::vector<std::pair<std::u16string, std::u16string>> &strings);
