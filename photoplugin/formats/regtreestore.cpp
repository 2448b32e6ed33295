// The storage of regtree::Tree: keys and values in blocks, names and data in pools or inside
// their records, and hash tables for the subkeys of keys with many, for values by name and for
// the first value of each key.
#include "formats/regtree.h"
#include "formats/regtreehashtable.h"
#include "formats/regtreepool.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

namespace formats::regtree {

namespace {

using namespace store;

// A key's subkeys are found by walking them while it has at most this many (removed ones
// included), through the key table once it has more.
constexpr std::size_t kWalkedChildren = 8;

enum KeyFlag : std::uint8_t
{
    kKeyAlive = 4,
    kChildrenIndexed = 8, // the key's subkeys are in the key table
    kHasValues = 16       // the key's first value is in the value list table
};

enum ValueFlag : std::uint8_t
{
    kValueAlive = 4,
    kDataInline = 8
};

constexpr std::size_t kInlineData = 8;

// Packed to 2 bytes: the deep trees of short names that cost most are nearly all keys.
#pragma pack(push, 2)
struct KeyNode
{
    std::uint32_t name;
    std::uint32_t firstChild;
    std::uint32_t nextSibling;
    std::uint8_t nameLength;
    std::uint8_t flags; // NameForm and KeyFlag bits
};
#pragma pack(pop)

// The types below this are kept in the value's record, the others in the pool before the data.
constexpr std::uint32_t kTypeInPool = 0xFF;

// A value in 24 bytes: tiny values are the other shape of hive that costs most. info holds, from
// the lowest bit: the name's length (14 bits), the length of the data kept inside (4), NameForm
// and ValueFlag bits (6), the type or kTypeInPool (8).
struct ValueNode
{
    std::uint32_t key;
    std::uint32_t name;
    std::uint32_t next;
    std::uint32_t info;
    // Data of up to kInlineData bytes itself; else its length and its place in the pool.
    std::uint8_t data[kInlineData];

    static constexpr int kInlineShift = 14;
    static constexpr int kFlagShift = 18;
    static constexpr int kTypeShift = 24;

    std::uint32_t nameLength() const { return info & 0x3FFF; }
    std::uint32_t inlineLength() const { return info >> kInlineShift & 0xF; }
    std::uint8_t flags() const { return static_cast<std::uint8_t>(info >> kFlagShift & 0x3F); }
    std::uint32_t typeByte() const { return info >> kTypeShift; }
    void setInfo(std::uint32_t nameLength, std::uint32_t inlineLength, std::uint8_t flags,
                 std::uint32_t type)
    {
        info = nameLength | inlineLength << kInlineShift |
               static_cast<std::uint32_t>(flags) << kFlagShift |
               std::min(type, kTypeInPool) << kTypeShift;
    }
    void clearFlag(std::uint8_t flag) { info &= ~(static_cast<std::uint32_t>(flag) << kFlagShift); }
};

// A key's subkey, or a key's first value.
struct OwnedSlot
{
    std::uint32_t owner;
    std::uint32_t id;
};

struct ValueSlot
{
    std::uint32_t id;
};

} // namespace

struct Tree::Storage
{
    std::deque<KeyNode> keys;
    std::deque<ValueNode> values;
    BytePool pool;
    HashTable<OwnedSlot> keyTable;
    HashTable<ValueSlot> valueTable;
    HashTable<OwnedSlot> valueLists; // the first value of each key that has values

    NameRef keyName(std::uint32_t id) const
    {
        const KeyNode &node = keys[id];
        return pool.name(node.name, node.nameLength, node.flags);
    }
    NameRef valueName(std::uint32_t id) const
    {
        const ValueNode &node = values[id];
        return pool.name(node.name, node.nameLength(), node.flags());
    }
    std::uint64_t childHash(const OwnedSlot &slot) const
    {
        return nameHash(slot.owner, keyName(slot.id));
    }
    std::uint64_t valueHash(std::uint32_t id) const
    {
        return nameHash(values[id].key, valueName(id));
    }
    bool isLiveKey(std::uint32_t id, std::u16string_view name) const
    {
        return (keys[id].flags & kKeyAlive) && equalNamesOf(keyName(id), name);
    }

    std::uint32_t findChild(std::uint32_t parent, std::u16string_view name) const
    {
        if (keys[parent].flags & kChildrenIndexed) {
            const OwnedSlot *slot =
                keyTable.find(nameHash(parent, name), [&](const OwnedSlot &other) {
                    return other.owner == parent && isLiveKey(other.id, name);
                });
            return slot ? slot->id : kNone;
        }
        for (std::uint32_t c = keys[parent].firstChild; c != kNone; c = keys[c].nextSibling) {
            if (isLiveKey(c, name))
                return c;
        }
        return kNone;
    }
    void insertChild(std::uint32_t parent, std::uint32_t id)
    {
        const OwnedSlot slot{parent, id};
        keyTable.insert(slot, childHash(slot),
                        [&](const OwnedSlot &other) { return childHash(other); });
    }
    // Puts a key's subkeys into the key table once walking them would be long.
    void indexChildrenWhenMany(std::uint32_t parent)
    {
        if (keys[parent].flags & kChildrenIndexed)
            return;
        std::size_t count = 0;
        for (std::uint32_t c = keys[parent].firstChild; c != kNone; c = keys[c].nextSibling)
            ++count;
        if (count < kWalkedChildren)
            return;
        keys[parent].flags |= kChildrenIndexed;
        for (std::uint32_t c = keys[parent].firstChild; c != kNone; c = keys[c].nextSibling) {
            if (keys[c].flags & kKeyAlive)
                insertChild(parent, c);
        }
    }

    std::uint32_t findValue(std::uint32_t key, std::u16string_view name) const
    {
        const ValueSlot *slot = valueTable.find(nameHash(key, name), [&](const ValueSlot &other) {
            return values[other.id].key == key && equalNamesOf(valueName(other.id), name);
        });
        return slot ? slot->id : kNone;
    }
    // Stores a value's type and data, keeping its name.
    void storeData(ValueNode &node, std::uint32_t type, std::vector<std::uint8_t> &&data)
    {
        std::uint8_t flags = (node.flags() & (kNarrow | kInline)) | kValueAlive;
        std::uint32_t inlineLength = 0;
        std::memset(node.data, 0, sizeof node.data);
        if (type < kTypeInPool && data.size() <= kInlineData) {
            flags |= kDataInline;
            inlineLength = static_cast<std::uint32_t>(data.size());
            std::copy(data.begin(), data.end(), node.data);
        } else {
            const auto length = static_cast<std::uint32_t>(data.size());
            if (type >= kTypeInPool) {
                std::uint8_t bytes[sizeof type];
                std::memcpy(bytes, &type, sizeof type);
                data.insert(data.begin(), bytes, bytes + sizeof type);
            }
            const std::uint32_t where[2] = {length, pool.add(std::move(data))};
            std::memcpy(node.data, where, sizeof where);
        }
        node.setInfo(node.nameLength(), inlineLength, flags, type);
    }
    Value valueAt(std::uint32_t id) const
    {
        const ValueNode &node = values[id];
        std::uint32_t type = node.typeByte();
        if (node.flags() & kDataInline)
            return {valueName(id).text(), type, {node.data, node.data + node.inlineLength()}};
        std::uint32_t where[2];
        std::memcpy(where, node.data, sizeof where);
        const std::uint8_t *begin = pool.at(where[1]);
        if (type == kTypeInPool) {
            std::memcpy(&type, begin, sizeof type);
            begin += sizeof type;
        }
        return {valueName(id).text(), type, {begin, begin + where[0]}};
    }

    static std::uint64_t listHash(std::uint32_t key)
    {
        return nameHash(key, std::u16string_view());
    }
    std::uint32_t firstValue(std::uint32_t key) const
    {
        if (!(keys[key].flags & kHasValues))
            return kNone;
        return valueLists
            .find(listHash(key), [&](const OwnedSlot &slot) { return slot.owner == key; })
            ->id;
    }
    // Puts a new value at the head of its key's list of values.
    void linkValue(std::uint32_t key, std::uint32_t id)
    {
        if (!(keys[key].flags & kHasValues)) {
            keys[key].flags |= kHasValues;
            valueLists.insert({key, id}, listHash(key),
                              [](const OwnedSlot &slot) { return listHash(slot.owner); });
            return;
        }
        OwnedSlot *head = valueLists.find(listHash(key),
                                          [&](const OwnedSlot &slot) { return slot.owner == key; });
        values[id].next = head->id;
        head->id = id;
    }
};

Tree::Tree() : m_storage(std::make_unique<Storage>())
{
    m_storage->keys.push_back({0, kNone, kNone, 0, kNarrow | kInline | kKeyAlive});
}

Tree::~Tree() = default;

std::u16string Tree::name(KeyId key) const
{
    return m_storage->keyName(key).text();
}

KeyId Tree::child(KeyId key, std::u16string_view name) const
{
    return m_storage->findChild(key, name);
}

std::optional<Value> Tree::value(KeyId key, std::u16string_view name) const
{
    const std::uint32_t id = m_storage->findValue(key, name);
    if (id == kNone)
        return std::nullopt;
    return m_storage->valueAt(id);
}

std::vector<KeyId> Tree::children(KeyId key) const
{
    std::vector<std::pair<std::u16string, KeyId>> found;
    const Storage &s = *m_storage;
    for (std::uint32_t c = s.keys[key].firstChild; c != kNone; c = s.keys[c].nextSibling) {
        if (s.keys[c].flags & kKeyAlive)
            found.emplace_back(foldCase(s.keyName(c).text()), c);
    }
    std::sort(found.begin(), found.end());
    std::vector<KeyId> list;
    list.reserve(found.size());
    for (const auto &entry : found)
        list.push_back(entry.second);
    return list;
}

std::vector<Value> Tree::values(KeyId key) const
{
    std::vector<std::pair<std::u16string, std::uint32_t>> found;
    const Storage &s = *m_storage;
    for (std::uint32_t v = s.firstValue(key); v != kNone; v = s.values[v].next) {
        if (s.values[v].flags() & kValueAlive)
            found.emplace_back(foldCase(s.valueName(v).text()), v);
    }
    std::sort(found.begin(), found.end());
    std::vector<Value> list;
    list.reserve(found.size());
    for (const auto &entry : found)
        list.push_back(s.valueAt(entry.second));
    return list;
}

KeyId Tree::addChild(KeyId key, std::u16string_view name)
{
    if (name.size() > kMaxKeyNameLength)
        return kNoKey;
    Storage &s = *m_storage;
    if (const std::uint32_t found = s.findChild(key, name); found != kNone)
        return found;
    s.indexChildrenWhenMany(key);
    const auto id = static_cast<std::uint32_t>(s.keys.size());
    std::uint8_t form = 0;
    const std::uint32_t place = s.pool.addName(name, form);
    s.keys.push_back({place, kNone, s.keys[key].firstChild, static_cast<std::uint8_t>(name.size()),
                      static_cast<std::uint8_t>(form | kKeyAlive)});
    s.keys[key].firstChild = id;
    if (s.keys[key].flags & kChildrenIndexed)
        s.insertChild(key, id);
    return id;
}

bool Tree::removeChild(KeyId key, std::u16string_view name)
{
    Storage &s = *m_storage;
    const std::uint32_t found = s.findChild(key, name);
    if (found == kNone)
        return false;
    // What lies below a removed key is reached only through it, so it goes with it.
    s.keys[found].flags &= static_cast<std::uint8_t>(~kKeyAlive);
    if (s.keys[key].flags & kChildrenIndexed)
        s.keyTable.erase(found, nameHash(key, name));
    return true;
}

void Tree::setValue(KeyId key, std::u16string_view name, std::uint32_t type,
                    std::vector<std::uint8_t> data)
{
    Storage &s = *m_storage;
    if (const std::uint32_t found = s.findValue(key, name); found != kNone) {
        s.storeData(s.values[found], type, std::move(data));
        return;
    }
    const auto id = static_cast<std::uint32_t>(s.values.size());
    std::uint8_t form = 0;
    const std::uint32_t place = s.pool.addName(name, form);
    ValueNode node{key, place, kNone, 0, {}};
    node.setInfo(static_cast<std::uint32_t>(name.size()), 0, form, 0);
    s.storeData(node, type, std::move(data));
    s.values.push_back(node);
    s.linkValue(key, id);
    s.valueTable.insert({id}, s.valueHash(id),
                        [&](const ValueSlot &other) { return s.valueHash(other.id); });
}

bool Tree::removeValue(KeyId key, std::u16string_view name)
{
    Storage &s = *m_storage;
    const std::uint32_t found = s.findValue(key, name);
    if (found == kNone)
        return false;
    s.values[found].clearFlag(kValueAlive);
    s.valueTable.erase(found, s.valueHash(found));
    return true;
}

} // namespace formats::regtree
