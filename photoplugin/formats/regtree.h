#pragma once

// The registry as plain data: a tree of keys with typed values, looked up the way Windows looks
// them up (names without regard to case, the 32-bit view of HKEY_LOCAL_MACHINE\Software), and
// values read the way RegQueryValueExW reads them. No operating-system call here; the Linux
// registry backend keeps its hives in this form.

#include "formats/win32error.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace formats::regtree {

// Longest key name and deepest key path that Windows accepts.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxKeyDepth = 512;
// Longest value name that Windows accepts.
constexpr std::size_t kMaxValueNameLength = 16383;

// The form of a name under which names that differ only in letter case are equal.
std::u16string foldCase(std::u16string_view name);
// The same for one unit of a name.
char16_t foldCaseUnit(char16_t c);

// True when two names are equal without regard to case.
bool equalNames(std::u16string_view a, std::u16string_view b);
// The same for names of any form that gives its size and its units by index.
template <typename A, typename B> bool equalNamesOf(const A &a, const B &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCaseUnit(a[i]) != foldCaseUnit(b[i]))
            return false;
    return true;
}

// A value as stored: its type and its bytes.
struct Value
{
    std::u16string name; // as first spelt; empty for the key's default value
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

// A key of a Tree, by number; the root is kRootKey.
using KeyId = std::uint32_t;
constexpr KeyId kRootKey = 0;
constexpr KeyId kNoKey = 0xFFFFFFFF;

// A tree of keys, each with its name as first spelt, its values and its subkeys, each unique
// without regard to case. Kept compact, for hives of many megabytes: a key costs 14 bytes, a
// value 24; names are kept in 8 bits a unit where they allow it, names of up to four such units
// and data of up to eight bytes inside their record, anything longer once in pools. A key's
// subkey is found by walking its few subkeys, or through a hash table once it has more; values
// through a hash table; so building a tree costs time linear in its size. Keys and values
// removed keep their space.
class Tree
{
public:
    Tree();
    ~Tree();
    Tree(const Tree &) = delete;
    Tree &operator=(const Tree &) = delete;

    std::u16string name(KeyId key) const;
    // The subkey of key with that name, or kNoKey.
    KeyId child(KeyId key, std::u16string_view name) const;
    // The value of key with that name (empty: the default value), or nothing.
    std::optional<Value> value(KeyId key, std::u16string_view name) const;
    // The subkeys and the values of key, each in the order of their folded names.
    std::vector<KeyId> children(KeyId key) const;
    std::vector<Value> values(KeyId key) const;

    // The subkey of key with that name, added (with that spelling) when missing; kNoKey for a
    // name longer than kMaxKeyNameLength.
    KeyId addChild(KeyId key, std::u16string_view name);
    // Removes the subkey with that name and everything under it; false when there is none.
    bool removeChild(KeyId key, std::u16string_view name);
    // Stores a value of key, replacing one of the same name (keeping the first spelling of the
    // name).
    void setValue(KeyId key, std::u16string_view name, std::uint32_t type,
                  std::vector<std::uint8_t> data);
    // Removes the value of key with that name; false when there is none.
    bool removeValue(KeyId key, std::u16string_view name);

private:
    struct Storage;
    std::unique_ptr<Storage> m_storage;
};

// Which registry a tree holds: the view rules differ.
enum class Hive
{
    LocalMachine,
    CurrentUser
};

// The view a key is opened in.
enum class View
{
    Bits32,
    Bits64
};

// Splits a backslash-separated key path into names, skipping empty ones (a doubled or trailing
// backslash). Returns kErrorBadPathname for a leading backslash and kErrorFileNotFound for a
// name longer than kMaxKeyNameLength; names is set only on success.
Win32Error splitKeyPath(std::u16string_view path, std::vector<std::u16string> &names);
// The same names as views into path, in names (cleared first, and kept for its storage: a reader
// of many lines reuses one vector); on failure names holds what was split before it.
Win32Error splitKeyPathViews(std::u16string_view path, std::vector<std::u16string_view> &names);

// Adds what every HKEY_LOCAL_MACHINE of 64-bit Windows has for its views, when missing: the
// keys Software and Software\Wow6432Node.
void addMachineViewKeys(Tree &tree);

// Finds the key at base + subKey, where base names the starting key from the hive's root as
// stored (the path a previous findKey gave). The 64-bit view, and both views of
// HKEY_CURRENT_USER, follow the names as they are. In the 32-bit view of HKEY_LOCAL_MACHINE,
// wherever a key on the way (the starting key, each key reached and the last) has a subkey
// Wow6432Node, the way goes on through that subkey instead, unless the next name is Wow6432Node
// itself; Software\Classes and what lies below it are taken as they are (both views share
// them). On success sets found to the key and path to its
// names from the hive's root, spelt as stored. Errors as splitKeyPath, and kErrorFileNotFound
// for a missing key.
Win32Error findKey(const Tree &tree, Hive hive, const std::vector<std::u16string> &base,
                   std::u16string_view subKey, View view, KeyId &found,
                   std::vector<std::u16string> &path);

// Reads value into data (size bytes) as RegQueryValueExW does: see platform/registry.h for the
// contract (kErrorMoreData, the NUL after a string stored without one). No value is
// kErrorFileNotFound.
Win32Error readValue(const std::optional<Value> &value, void *data, std::uint32_t &size,
                     std::uint32_t &type);

} // namespace formats::regtree
