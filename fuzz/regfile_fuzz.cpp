// The .reg reader on any bytes: it must not crash, and what it reads must be found again and
// read back as stored, in both views; reading only one key of a user's hive answers as the whole
// tree does for the first keys.
#include "formats/regfile.h"
#include "fuzzsupport.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace {

using namespace formats;
using fuzzsupport::check;

// Finds every key again by its path and reads every value, a bounded number of them.
void walk(const formats::regtree::Tree &tree, formats::regtree::Hive hive,
          formats::regtree::KeyId key, std::vector<std::u16string> &path, int &budget)
{
    if (--budget < 0)
        return;
    std::u16string joined;
    for (const std::u16string &name : path)
        joined += (joined.empty() ? u"" : u"\\") + name;
    formats::regtree::KeyId found = formats::regtree::kNoKey;
    std::vector<std::u16string> spelt;
    check(formats::regtree::findKey(tree, hive, {}, joined, formats::regtree::View::Bits64, found,
                                    spelt) == formats::kErrorSuccess);
    check(found == key && spelt == path);
    formats::regtree::findKey(tree, hive, {}, joined, formats::regtree::View::Bits32, found, spelt);

    for (const formats::regtree::Value &stored : tree.values(key)) {
        const std::optional<formats::regtree::Value> value = tree.value(key, stored.name);
        check(value && value->type == stored.type && value->data == stored.data);
        std::uint32_t size = 0;
        std::uint32_t type = 0;
        check(formats::regtree::readValue(value, nullptr, size, type) == formats::kErrorSuccess);
        check(size == value->data.size() && type == value->type);
        std::vector<std::uint8_t> buffer(size + 2);
        check(formats::regtree::readValue(value, buffer.data(), size, type) ==
              formats::kErrorSuccess);
        check(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + size) == value->data);
        if (size > 0) {
            std::uint32_t smaller = size - 1;
            check(formats::regtree::readValue(value, buffer.data(), smaller, type) ==
                  formats::kErrorMoreData);
            check(smaller == size);
        }
    }
    for (const formats::regtree::KeyId child : tree.children(key)) {
        path.push_back(tree.name(child));
        walk(tree, hive, child, path, budget);
        path.pop_back();
    }
}

// The key at path of tree, found as the whole tree finds it: the error, the key and its path.
formats::Win32Error findPath(const formats::regtree::Tree &tree,
                             const std::vector<std::u16string> &path, formats::regtree::KeyId &key,
                             std::vector<std::u16string> &spelt)
{
    std::u16string joined;
    for (const std::u16string &name : path)
        joined += (joined.empty() ? u"" : u"\\") + name;
    return formats::regtree::findKey(tree, formats::regtree::Hive::CurrentUser, {}, joined,
                                     formats::regtree::View::Bits32, key, spelt);
}

// A reading of the key at path in pieces of the bytes that the input's size picks, so that
// pieces and lines longer than the reader looks at whole end anywhere.
formats::regfile::KeyReading readInPieces(std::string_view bytes,
                                          const std::vector<std::u16string> &path,
                                          formats::regfile::KeyRequest::Values values,
                                          std::u16string_view name, formats::regtree::Tree &tree)
{
    // Small pieces for small inputs; a large input in pieces that keep its readings quick.
    const std::size_t scale = bytes.size() < (16 << 10) ? 1 : 509;
    formats::regfile::MemoryReader reader(bytes, scale * (1 + bytes.size() % 7));
    formats::regfile::KeyRequest request(u"HKEY_CURRENT_USER", path);
    request.values = values;
    request.valueName = name;
    request.lineLimit = scale * (1 + bytes.size() / 7 % 23);
    return formats::regfile::readKey(reader, request, tree);
}

// Reading only the key at path answers as the whole tree does for that key: found or not, its
// names as spelt, its values; read where the bytes lie and in pieces, all its values, none, and
// each alone (and one it does not have).
void compareWantedKey(std::string_view bytes, const formats::regtree::Tree &whole,
                      const std::vector<std::u16string> &path)
{
    formats::regtree::KeyId expected = formats::regtree::kNoKey;
    std::vector<std::u16string> expectedPath;
    const formats::Win32Error error = findPath(whole, path, expected, expectedPath);
    const std::vector<formats::regtree::Value> values =
        error == formats::kErrorSuccess ? whole.values(expected)
                                        : std::vector<formats::regtree::Value>();
    const auto sameKey = [&](const formats::regtree::Tree &tree, formats::regtree::KeyId &found) {
        std::vector<std::u16string> foundPath;
        check(findPath(tree, path, found, foundPath) == error);
        check(error != formats::kErrorSuccess || foundPath == expectedPath);
        return error == formats::kErrorSuccess;
    };
    formats::regtree::Tree wanted;
    check(formats::regfile::parseKey(bytes, u"HKEY_CURRENT_USER", path, wanted));
    formats::regtree::Tree pieces;
    check(readInPieces(bytes, path, formats::regfile::KeyRequest::Values::All, {}, pieces).header);
    for (const formats::regtree::Tree *tree : {&wanted, &pieces}) {
        formats::regtree::KeyId found = formats::regtree::kNoKey;
        if (!sameKey(*tree, found))
            continue;
        const std::vector<formats::regtree::Value> wantedValues = tree->values(found);
        check(values.size() == wantedValues.size());
        for (std::size_t i = 0; i < values.size() && i < wantedValues.size(); ++i)
            check(values[i].name == wantedValues[i].name &&
                  values[i].type == wantedValues[i].type && values[i].data == wantedValues[i].data);
    }
    formats::regtree::Tree keys;
    check(readInPieces(bytes, path, formats::regfile::KeyRequest::Values::None, {}, keys).header);
    formats::regtree::KeyId bare = formats::regtree::kNoKey;
    check(!sameKey(keys, bare) || keys.values(bare).empty());
    std::vector<std::u16string> names = {u"no such value"};
    for (std::size_t i = 0; i < values.size() && i < 4; ++i)
        names.push_back(formats::regtree::foldCase(values[i].name));
    for (const std::u16string &name : names) {
        formats::regtree::Tree one;
        check(
            readInPieces(bytes, path, formats::regfile::KeyRequest::Values::One, name, one).header);
        formats::regtree::KeyId found = formats::regtree::kNoKey;
        if (!sameKey(one, found))
            continue;
        const std::optional<formats::regtree::Value> value = whole.value(expected, name);
        const std::optional<formats::regtree::Value> read = one.value(found, name);
        check(value.has_value() == read.has_value() && one.values(found).size() <= 1);
        check(!value || (value->type == read->type && value->data == read->data));
    }
}

// The first keys of the tree, each with a child that it does not have.
void compareWantedKeys(std::string_view bytes, const formats::regtree::Tree &whole,
                       formats::regtree::KeyId key, std::vector<std::u16string> &path, int &budget)
{
    if (--budget < 0)
        return;
    compareWantedKey(bytes, whole, path);
    path.push_back(u"no such key");
    compareWantedKey(bytes, whole, path);
    path.pop_back();
    for (const formats::regtree::KeyId child : whole.children(key)) {
        path.push_back(whole.name(child));
        compareWantedKeys(bytes, whole, child, path, budget);
        path.pop_back();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    for (const formats::regtree::Hive hive :
         {formats::regtree::Hive::LocalMachine, formats::regtree::Hive::CurrentUser}) {
        formats::regtree::Tree root;
        if (!formats::regfile::parse(bytes,
                                     hive == formats::regtree::Hive::LocalMachine
                                         ? u"HKEY_LOCAL_MACHINE"
                                         : u"HKEY_CURRENT_USER",
                                     root))
            return 0;
        if (hive == formats::regtree::Hive::LocalMachine)
            formats::regtree::addMachineViewKeys(root);
        std::vector<std::u16string> path;
        int budget = 2000;
        walk(root, hive, formats::regtree::kRootKey, path, budget);
        if (hive == formats::regtree::Hive::CurrentUser) {
            int wanted = 8;
            compareWantedKeys(bytes, root, formats::regtree::kRootKey, path, wanted);
        }
    }
    return 0;
}
