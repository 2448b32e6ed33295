#pragma once

// The registry as plain data: a tree of keys with typed values, looked up the way Windows looks
// them up (names without regard to case, the 32-bit view of HKEY_LOCAL_MACHINE\Software), and
// values read the way RegQueryValueExW reads them. No operating-system call here; the Linux
// registry backend keeps its hives in this form.

#include "platform/win32error.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::regtree {

// Longest key name and deepest key path that Windows accepts.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxKeyDepth = 512;
// Longest value name that Windows accepts.
constexpr std::size_t kMaxValueNameLength = 16383;

// The form of a name under which names that differ only in letter case are equal.
std::u16string foldCase(std::u16string_view name);

// True when two names are equal without regard to case.
bool equalNames(std::u16string_view a, std::u16string_view b);

// A value as stored: its type and its bytes.
struct Value
{
    std::u16string name; // as first spelt; empty for the key's default value
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

// A key: its name as first spelt, its values and its subkeys, each unique without regard to case.
class Key
{
public:
    explicit Key(std::u16string name = {}) : m_name(std::move(name)) {}
    ~Key();
    Key(const Key &) = delete;
    Key &operator=(const Key &) = delete;

    const std::u16string &name() const { return m_name; }
    // The subkey with that name, or null.
    const Key *child(std::u16string_view name) const;
    Key *child(std::u16string_view name);
    // The value with that name (empty: the default value), or null.
    const Value *value(std::u16string_view name) const;
    // The subkeys and the values, each in the order of their folded names.
    std::vector<const Key *> children() const;
    std::vector<const Value *> values() const;

    // The subkey with that name, added (with that spelling) when missing.
    Key &addChild(std::u16string_view name);
    // Removes the subkey with that name and everything under it; false when there is none.
    bool removeChild(std::u16string_view name);
    // Stores value, replacing one of the same name (keeping the first spelling of the name).
    void setValue(Value value);
    // Removes the value with that name; false when there is none.
    bool removeValue(std::u16string_view name);

private:
    std::u16string m_name;
    std::map<std::u16string, std::unique_ptr<Key>> m_children; // by folded name
    std::map<std::u16string, Value> m_values;                  // by folded name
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

// Adds what every HKEY_LOCAL_MACHINE of 64-bit Windows has for its views, when missing: the
// keys Software and Software\Wow6432Node.
void addMachineViewKeys(Key &root);

// Finds the key at base + subKey, where base names the starting key from the hive's root as
// stored (the path a previous findKey gave). The 64-bit view, and both views of
// HKEY_CURRENT_USER, follow the names as they are. In the 32-bit view of HKEY_LOCAL_MACHINE,
// wherever a key on the way (the starting key, each key reached and the last) has a subkey
// Wow6432Node, the way goes on through that subkey instead, unless the next name is Wow6432Node
// itself; Software\Classes and what lies below it are taken as they are (both views share
// them). On success sets found to the key and path to its
// names from the hive's root, spelt as stored. Errors as splitKeyPath, and kErrorFileNotFound
// for a missing key.
Win32Error findKey(const Key &root, Hive hive, const std::vector<std::u16string> &base,
                   std::u16string_view subKey, View view, const Key *&found,
                   std::vector<std::u16string> &path);

// Reads value into data (size bytes) as RegQueryValueExW does: see platform/registry.h for the
// contract (kErrorMoreData, the NUL after a string stored without one). value null is
// kErrorFileNotFound.
Win32Error readValue(const Value *value, void *data, std::uint32_t &size, std::uint32_t &type);

} // namespace platform::regtree
