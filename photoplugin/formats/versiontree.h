#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace formats::versionlib {

// A version tree is a nest of nodes. Each node holds its length in bytes (16 bits, its
// children included), the length of its value (16 bits: UTF-16 units for a text value, bytes
// for a binary one), its type (16 bits: 0 binary, anything else text) and its key (UTF-16, up
// to a NUL); its value and then each of its children start on the next multiple of 4 bytes
// from the start of the tree. A binary node whose children do not start with a node and whose
// declared length, counted in UTF-16 units, reaches its end has no children (a string whose
// type field says binary). The root is the node at the tree's first byte.

// True when the root and every node under it lie within size bytes and within their parents,
// each with its key's NUL inside the node. A list of children ends at its parent's end or at a
// child whose length is 0. Visits each node once.
bool isWellFormedVersionTree(const unsigned char *tree, std::size_t size);

// A value in a tree: where it starts, in bytes from the tree's start, and its length as its
// node gives it (in units of its type), cut to what the node holds; where the node ends;
// whether the node's type is text and whether it has children (a block).
struct VersionValue
{
    std::size_t offset;
    std::uint32_t length;
    std::size_t end;
    bool text = false;
    bool block = false;
};

// Finds the node that subBlock names, starting from the root of the tree held in size bytes,
// as the system's VerQueryValueW does: "\" separates the names of successive children; empty
// names (leading, doubled or trailing separators) are skipped, so an empty path or "\" names
// the root; each name must equal a child's whole key, ASCII letters matching in either case and
// every other character only itself; of children with the same key the first counts. nullopt
// when a name is not found or a node on the way is malformed. Never reads outside the size
// bytes.
std::optional<VersionValue> findVersionValue(const unsigned char *tree, std::size_t size,
                                             std::u16string_view subBlock);

} // namespace formats::versionlib
