// The storage of regtree::Tree: keys and values in blocks, names and data in pools or inside
// their records, and hash tables for the subkeys of keys with many, for values by name and for
// the first value of each key.
#include "formats/regtree.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

namespace platform::regtree {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

// How a name is kept: 8 bits a unit when every unit is below 256, else 16; up to four 8-bit
// units inside the 32 bits that otherwise give its place in the pool.
enum NameForm : std::uint8_t
{
    kNarrow = 1,
    kInline = 2
};

constexpr std::size_t kInlineUnits = 4;

bool fitsNarrow(std::u16string_view name)
{
    return std::all_of(name.begin(), name.end(), [](char16_t c) { return c < 0x100; });
}

// A kept name, read unit by unit; valid while the pool and the record it came from are.
class NameRef
{
public:
    NameRef(const std::uint8_t *bytes, std::uint32_t place, std::size_t length, std::uint8_t form)
        : m_bytes(bytes), m_place(place), m_length(length), m_form(form)
    {}
    std::size_t size() const { return m_length; }
    char16_t operator[](std::size_t i) const
    {
        if (m_form & kInline)
            return static_cast<char16_t>(m_place >> (8 * i) & 0xFF);
        if (m_form & kNarrow)
            return m_bytes[i];
        char16_t unit;
        std::memcpy(&unit, m_bytes + 2 * i, sizeof unit);
        return unit;
    }
    std::u16string text() const
    {
        std::u16string out(m_length, u'\0');
        for (std::size_t i = 0; i < m_length; ++i)
            out[i] = (*this)[i];
        return out;
    }

private:
    const std::uint8_t *m_bytes;
    std::uint32_t m_place;
    std::size_t m_length;
    std::uint8_t m_form;
};

// Bytes kept in chunks of 64 KiB that nothing kept in them straddles, each found by its chunk
// and offset packed in 32 bits; anything larger than a quarter chunk gets a chunk of its own,
// taken over from the caller where it can be.
class BytePool
{
public:
    std::uint32_t add(const std::uint8_t *bytes, std::size_t size)
    {
        if (size > kChunkBytes / 4) {
            m_chunks.emplace_back(bytes, bytes + size);
            return place(m_chunks.size() - 1, 0);
        }
        std::uint8_t *target = room(size);
        std::copy(bytes, bytes + size, target);
        return place(m_current, m_used - size);
    }
    std::uint32_t add(std::vector<std::uint8_t> &&bytes)
    {
        if (bytes.size() <= kChunkBytes / 4)
            return add(bytes.data(), bytes.size());
        m_chunks.push_back(std::move(bytes));
        return place(m_chunks.size() - 1, 0);
    }
    // A name as kept: its form, and where it is unless it is inside the reference.
    std::uint32_t addName(std::u16string_view name, std::uint8_t &form)
    {
        form = fitsNarrow(name) ? kNarrow : 0;
        if (form && name.size() <= kInlineUnits) {
            form |= kInline;
            std::uint32_t packed = 0;
            for (std::size_t i = 0; i < name.size(); ++i)
                packed |= static_cast<std::uint32_t>(name[i]) << (8 * i);
            return packed;
        }
        const std::size_t size = form ? name.size() : 2 * name.size();
        std::uint8_t *target = room(size);
        if (form) {
            for (const char16_t c : name)
                *target++ = static_cast<std::uint8_t>(c);
        } else if (size) {
            std::memcpy(target, name.data(), size);
        }
        return place(m_current, m_used - size);
    }
    const std::uint8_t *at(std::uint32_t place) const
    {
        return m_chunks[place >> kChunkBits].data() + (place & (kChunkBytes - 1));
    }
    NameRef name(std::uint32_t place, std::size_t length, std::uint8_t form) const
    {
        return {form & kInline ? nullptr : at(place), place, length, form};
    }

private:
    static constexpr std::uint32_t kChunkBits = 16;
    static constexpr std::uint32_t kChunkBytes = 1u << kChunkBits;

    static std::uint32_t place(std::size_t chunk, std::size_t offset)
    {
        return static_cast<std::uint32_t>(chunk << kChunkBits | offset);
    }
    // Room for size bytes (at most a chunk) in the chunk small things go to.
    std::uint8_t *room(std::size_t size)
    {
        if (m_current == kNone || kChunkBytes - m_used < size) {
            m_chunks.emplace_back(kChunkBytes);
            m_current = static_cast<std::uint32_t>(m_chunks.size() - 1);
            m_used = 0;
        }
        std::uint8_t *target = m_chunks[m_current].data() + m_used;
        m_used += static_cast<std::uint32_t>(size);
        return target;
    }

    std::vector<std::vector<std::uint8_t>> m_chunks;
    std::uint32_t m_current = kNone;
    std::uint32_t m_used = 0;
};

template <typename Name> std::uint64_t nameHash(std::uint32_t owner, const Name &name)
{
    // FNV-1a over the owner and the folded name.
    std::uint64_t hash = 14695981039346656037ull ^ owner;
    hash *= 1099511628211ull;
    for (std::size_t i = 0; i < name.size(); ++i)
        hash = (hash ^ foldCaseUnit(name[i])) * 1099511628211ull;
    // FNV's low bits, which pick the slot, depend weakly on the last units: mix them all in.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return hash;
}

// Slots by hash, open addressing with linear probing; a slot's id tells whether it is empty or
// removed. The caller tells what a slot's name is.
template <typename Slot> class HashTable
{
public:
    template <typename Matches> Slot *find(std::uint64_t hash, Matches matches)
    {
        return const_cast<Slot *>(std::as_const(*this).find(hash, matches));
    }
    template <typename Matches> const Slot *find(std::uint64_t hash, Matches matches) const
    {
        if (m_slots.empty())
            return nullptr;
        for (std::size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const Slot &slot = m_slots[i];
            if (slot.id == kEmpty)
                return nullptr;
            if (slot.id != kRemoved && matches(slot))
                return &slot;
        }
    }

    // Adds slot, which is not in the table; hashOf gives the hash of any slot in it.
    template <typename HashOf> void insert(const Slot &slot, std::uint64_t hash, HashOf hashOf)
    {
        if ((m_used + 1) * 4 > m_slots.size() * 3)
            rehash(hashOf);
        std::size_t i = hash & (m_slots.size() - 1);
        while (m_slots[i].id != kEmpty && m_slots[i].id != kRemoved)
            i = (i + 1) & (m_slots.size() - 1);
        if (m_slots[i].id == kEmpty)
            ++m_used;
        m_slots[i] = slot;
        ++m_live;
    }

    void erase(std::uint32_t id, std::uint64_t hash)
    {
        for (std::size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i].id == id) {
                m_slots[i].id = kRemoved;
                --m_live;
                return;
            }
        }
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    static constexpr std::uint32_t kRemoved = 0xFFFFFFFE;

    template <typename HashOf> void rehash(HashOf hashOf)
    {
        std::size_t size = 16;
        while (size * 3 < (m_live + 1) * 8)
            size *= 2;
        Slot empty{};
        empty.id = kEmpty;
        std::vector<Slot> old(size, empty);
        old.swap(m_slots);
        for (const Slot &slot : old) {
            if (slot.id == kEmpty || slot.id == kRemoved)
                continue;
            std::size_t i = hashOf(slot) & (m_slots.size() - 1);
            while (m_slots[i].id != kEmpty)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = slot;
        }
        m_used = m_live;
    }

    std::vector<Slot> m_slots;
    std::size_t m_used = 0; // live slots and removed marks
    std::size_t m_live = 0;
};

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

} // namespace platform::regtree
