#include "formats/regtree.h"

#include "formats/registrytypes.h"

#include <cstring>
#include <limits>

namespace formats::regtree {

namespace {

// Upper case of the letters that have a simple one-to-one case pair in the Latin, Greek and
// Cyrillic blocks; everything else maps to itself.
char16_t upcase(char16_t c)
{
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
        (c >= 0x430 && c <= 0x44F) || (c >= 0xFF41 && c <= 0xFF5A))
        return static_cast<char16_t>(c - 32);
    if (c == 0xFF)
        return 0x178;
    if (c == 0x3C2)
        return 0x3A3;
    if (c >= 0x450 && c <= 0x45F)
        return static_cast<char16_t>(c - 80);
    // Latin Extended-A: pairs of upper (first) and lower case, in two runs of opposite parity.
    const bool oddRun =
        (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    const bool evenRun = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((oddRun && (c & 1)) || (evenRun && !(c & 1)))
        return static_cast<char16_t>(c - 1);
    return c;
}

constexpr std::u16string_view kWow6432Node = u"Wow6432Node";

bool isStringType(std::uint32_t type)
{
    return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

} // namespace

char16_t foldCaseUnit(char16_t c)
{
    return upcase(c);
}

std::u16string foldCase(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t &c : folded)
        c = upcase(c);
    return folded;
}

bool equalNames(std::u16string_view a, std::u16string_view b)
{
    return equalNamesOf(a, b);
}

namespace {

// Splits path into out (cleared first) as splitKeyPath describes; on failure out holds the names
// split before it.
template <typename Name>
Win32Error splitKeyPathInto(std::u16string_view path, std::vector<Name> &out)
{
    out.clear();
    if (!path.empty() && path.front() == u'\\')
        return kErrorBadPathname;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(u'\\', start);
        if (end == std::u16string_view::npos)
            end = path.size();
        if (end > start) {
            if (end - start > kMaxKeyNameLength)
                return kErrorFileNotFound;
            out.emplace_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return kErrorSuccess;
}

} // namespace

Win32Error splitKeyPath(std::u16string_view path, std::vector<std::u16string> &names)
{
    std::vector<std::u16string> parts;
    const Win32Error error = splitKeyPathInto(path, parts);
    if (error == kErrorSuccess)
        names = std::move(parts);
    return error;
}

Win32Error splitKeyPathViews(std::u16string_view path, std::vector<std::u16string_view> &names)
{
    return splitKeyPathInto(path, names);
}

void addMachineViewKeys(Tree &tree)
{
    tree.addChild(tree.addChild(kRootKey, u"Software"), kWow6432Node);
}

Win32Error findKey(const Tree &tree, Hive hive, const std::vector<std::u16string> &base,
                   std::u16string_view subKey, View view, KeyId &found,
                   std::vector<std::u16string> &path)
{
    std::vector<std::u16string> names;
    if (const Win32Error error = splitKeyPath(subKey, names))
        return error;
    KeyId key = kRootKey;
    std::vector<std::u16string> spelt;
    for (const std::u16string &name : base) {
        key = tree.child(key, name);
        if (key == kNoKey)
            return kErrorFileNotFound;
        spelt.push_back(tree.name(key));
    }
    // In the 32-bit view of HKEY_LOCAL_MACHINE: goes on through the key's Wow6432Node where it
    // has one, unless the next name is Wow6432Node or the way lies in Software\Classes.
    // HKEY_CURRENT_USER\Software is shared by both views.
    const auto enterWow6432Node = [&](const std::u16string *next) {
        if (view != View::Bits32 || hive != Hive::LocalMachine ||
            (next && equalNames(*next, kWow6432Node)))
            return;
        if (!spelt.empty() && equalNames(spelt[0], u"Software")) {
            const std::u16string *second = spelt.size() > 1 ? &spelt[1] : next;
            if (second && equalNames(*second, u"Classes"))
                return;
        }
        if (const KeyId wow = tree.child(key, kWow6432Node); wow != kNoKey) {
            key = wow;
            spelt.push_back(tree.name(wow));
        }
    };
    for (const std::u16string &name : names) {
        enterWow6432Node(&name);
        key = tree.child(key, name);
        if (key == kNoKey)
            return kErrorFileNotFound;
        spelt.push_back(tree.name(key));
    }
    if (spelt.empty() || !equalNames(spelt.back(), kWow6432Node))
        enterWow6432Node(nullptr);
    found = key;
    path = std::move(spelt);
    return kErrorSuccess;
}

Win32Error readValue(const std::optional<Value> &value, void *data, std::uint32_t &size,
                     std::uint32_t &type)
{
    if (!value)
        return kErrorFileNotFound;
    const std::size_t stored = value->data.size();
    if (stored > std::numeric_limits<std::uint32_t>::max())
        return kErrorMoreData; // larger than any buffer a caller can describe
    type = value->type;
    if (!data) {
        size = static_cast<std::uint32_t>(stored);
        return kErrorSuccess;
    }
    if (stored > size) {
        size = static_cast<std::uint32_t>(stored);
        return kErrorMoreData;
    }
    auto *bytes = static_cast<std::uint8_t *>(data);
    if (stored)
        std::memcpy(bytes, value->data.data(), stored);
    // A string whose last character is not NUL gets one after it, where the buffer has room;
    // the size read does not count it.
    const std::size_t last = (stored / 2) * 2;
    if (isStringType(value->type) && last >= 2 &&
        (value->data[last - 2] != 0 || value->data[last - 1] != 0) && size - stored >= 2) {
        bytes[stored] = 0;
        bytes[stored + 1] = 0;
    }
    size = static_cast<std::uint32_t>(stored);
    return kErrorSuccess;
}

} // namespace formats::regtree
