// The .reg reader on any bytes: it must not crash, and what it reads must be found again and
// read back as stored, in both views; reading only one key of a user's hive answers as the whole
// tree does for the first keys.
#include "formats/regfile.h"
#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using namespace platform;
using fuzzsupport::check;

// Finds every key again by its path and reads every value, a bounded number of them.
void walk(const regtree::Tree &tree, regtree::Hive hive, regtree::KeyId key,
          std::vector<std::u16string> &path, int &budget)
{
    if (--budget < 0)
        return;
    std::u16string joined;
    for (const std::u16string &name : path)
        joined += (joined.empty() ? u"" : u"\\") + name;
    regtree::KeyId found = regtree::kNoKey;
    std::vector<std::u16string> spelt;
    check(regtree::findKey(tree, hive, {}, joined, regtree::View::Bits64, found, spelt) ==
          kErrorSuccess);
    check(found == key && spelt == path);
    regtree::findKey(tree, hive, {}, joined, regtree::View::Bits32, found, spelt);

    for (const regtree::Value &stored : tree.values(key)) {
        const std::optional<regtree::Value> value = tree.value(key, stored.name);
        check(value && value->type == stored.type && value->data == stored.data);
        std::uint32_t size = 0;
        std::uint32_t type = 0;
        check(regtree::readValue(value, nullptr, size, type) == kErrorSuccess);
        check(size == value->data.size() && type == value->type);
        std::vector<std::uint8_t> buffer(size + 2);
        check(regtree::readValue(value, buffer.data(), size, type) == kErrorSuccess);
        check(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + size) == value->data);
        if (size > 0) {
            std::uint32_t smaller = size - 1;
            check(regtree::readValue(value, buffer.data(), smaller, type) == kErrorMoreData);
            check(smaller == size);
        }
    }
    for (const regtree::KeyId child : tree.children(key)) {
        path.push_back(tree.name(child));
        walk(tree, hive, child, path, budget);
        path.pop_back();
    }
}

// Reading only the key at path answers as the whole tree does for that key: found or not, its
// names as spelt, its values.
void compareWantedKey(std::string_view bytes, const regtree::Tree &whole,
                      const std::vector<std::u16string> &path)
{
    regtree::Tree wanted;
    check(regfile::parseKey(bytes, u"HKEY_CURRENT_USER", path, wanted));
    std::u16string joined;
    for (const std::u16string &name : path)
        joined += (joined.empty() ? u"" : u"\\") + name;
    regtree::KeyId expected = regtree::kNoKey;
    regtree::KeyId found = regtree::kNoKey;
    std::vector<std::u16string> expectedPath;
    std::vector<std::u16string> foundPath;
    const Win32Error error = regtree::findKey(whole, regtree::Hive::CurrentUser, {}, joined,
                                              regtree::View::Bits32, expected, expectedPath);
    check(regtree::findKey(wanted, regtree::Hive::CurrentUser, {}, joined, regtree::View::Bits32,
                           found, foundPath) == error);
    if (error != kErrorSuccess)
        return;
    check(foundPath == expectedPath);
    const std::vector<regtree::Value> values = whole.values(expected);
    const std::vector<regtree::Value> wantedValues = wanted.values(found);
    check(values.size() == wantedValues.size());
    for (std::size_t i = 0; i < values.size() && i < wantedValues.size(); ++i)
        check(values[i].name == wantedValues[i].name && values[i].type == wantedValues[i].type &&
              values[i].data == wantedValues[i].data);
}

// The first keys of the tree, each with a child that it does not have.
void compareWantedKeys(std::string_view bytes, const regtree::Tree &whole, regtree::KeyId key,
                       std::vector<std::u16string> &path, int &budget)
{
    if (--budget < 0)
        return;
    compareWantedKey(bytes, whole, path);
    path.push_back(u"no such key");
    compareWantedKey(bytes, whole, path);
    path.pop_back();
    for (const regtree::KeyId child : whole.children(key)) {
        path.push_back(whole.name(child));
        compareWantedKeys(bytes, whole, child, path, budget);
        path.pop_back();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    for (const regtree::Hive hive : {regtree::Hive::LocalMachine, regtree::Hive::CurrentUser}) {
        regtree::Tree root;
        if (!regfile::parse(bytes,
                            hive == regtree::Hive::LocalMachine ? u"HKEY_LOCAL_MACHINE"
                                                                : u"HKEY_CURRENT_USER",
                            root))
            return 0;
        if (hive == regtree::Hive::LocalMachine)
            regtree::addMachineViewKeys(root);
        std::vector<std::u16string> path;
        int budget = 2000;
        walk(root, hive, regtree::kRootKey, path, budget);
        if (hive == regtree::Hive::CurrentUser) {
            int wanted = 8;
            compareWantedKeys(bytes, root, regtree::kRootKey, path, wanted);
        }
    }
    return 0;
}
