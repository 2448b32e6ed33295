// The storage of regtree::Tree: keys and values in blocks, names and data in pools, and one hash
// table each for finding a key's subkey and a key's value by name.
#include "platform/regtree.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace platform::regtree {

namespace {

// Ends a sibling or value list, and stands for a missing parent, a failed lookup or a DataPool
// without a shared chunk.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Text kept in chunks of 32 Ki units that a name never straddles; a name is found by its
// chunk and place, packed in 32 bits. Every name fits: value names have at most 16 383 units.
class NamePool
{
public:
    // A name too long for the rest of the chunk starts a new one. Chunks never move, so places and
    // views given out earlier stay valid while the pool lives.
    std::uint32_t add(std::u16string_view name)
    {
        if (m_chunks.empty() || kChunkUnits - m_used < name.size()) {
            m_chunks.emplace_back(new char16_t[kChunkUnits]);
            m_used = 0;
        }
        // The chunk number goes above the low 15 bits, the offset into them: chunk 2 with 100
        // units used gives 65536 + 100 = 65636, which get takes apart again.
        const std::uint32_t place =
            static_cast<std::uint32_t>(m_chunks.size() - 1) << kChunkBits | m_used;
        std::copy(name.begin(), name.end(), m_chunks.back().get() + m_used);
        m_used += static_cast<std::uint32_t>(name.size());
        return place;
    }
    std::u16string_view get(std::uint32_t place, std::uint32_t length) const
    {
        return {m_chunks[place >> kChunkBits].get() + (place & (kChunkUnits - 1)), length};
    }

private:
    static constexpr std::uint32_t kChunkBits = 15;
    static constexpr std::uint32_t kChunkUnits = 1u << kChunkBits;
    std::vector<std::unique_ptr<char16_t[]>> m_chunks;
    std::uint32_t m_used = 0;
};

// Value data kept in chunks of 64 KiB; data larger than a quarter chunk gets a chunk of its own.
class DataPool
{
public:
    struct Place
    {
        std::uint32_t chunk = 0;
        std::uint32_t offset = 0;
    };

    // The length is not kept, so the caller must store it for get. Bytes are not freed singly:
    // those of a replaced value stay until the pool goes.
    Place add(const std::vector<std::uint8_t> &data)
    {
        // Data of 16384 bytes still shares a chunk, 16385 bytes get their own. m_current and
        // m_used stay unchanged then, so small data goes on filling the shared chunk.
        if (data.size() > kChunkBytes / 4) {
            m_chunks.emplace_back(new std::uint8_t[data.size()]);
            std::copy(data.begin(), data.end(), m_chunks.back().get());
            return {static_cast<std::uint32_t>(m_chunks.size() - 1), 0};
        }
        if (m_current == kNone || kChunkBytes - m_used < data.size()) {
            m_chunks.emplace_back(new std::uint8_t[kChunkBytes]);
            m_current = static_cast<std::uint32_t>(m_chunks.size() - 1);
            m_used = 0;
        }
        const Place place{m_current, m_used};
        std::copy(data.begin(), data.end(), m_chunks[m_current].get() + m_used);
        m_used += static_cast<std::uint32_t>(data.size());
        return place;
    }
    std::vector<std::uint8_t> get(Place place, std::uint32_t length) const
    {
        const std::uint8_t *begin = m_chunks[place.chunk].get() + place.offset;
        return {begin, begin + length};
    }

private:
    static constexpr std::uint32_t kChunkBytes = 1u << 16;
    std::vector<std::unique_ptr<std::uint8_t[]>> m_chunks;
    std::uint32_t m_current = kNone; // the chunk small data goes to
    std::uint32_t m_used = 0;
};

// Folding here must agree with equalNames, or a key stored as Software would not be found as
// SOFTWARE. The owner is mixed in so that one name under many keys does not pile up in a single
// probe run.
std::uint64_t nameHash(std::uint32_t owner, std::u16string_view name)
{
    // FNV-1a over the owner and the folded name.
    std::uint64_t hash = 14695981039346656037ull ^ owner;
    hash *= 1099511628211ull;
    const std::u16string folded = foldCase(name);
    for (const char16_t c : folded) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    // FNV's low bits, which pick the slot, depend weakly on the last units: mix them all in.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 33;
    return hash;
}

// Ids by (owner, name), open addressing with linear probing. The caller tells what an id's
// owner and name are.
class IdTable
{
public:
    // An empty slot ends the search with kNone. A removed mark does not, as the id sought may have
    // been placed beyond it while that slot was taken. The loop ends because findOrAdd and insert
    // keep at least a quarter of the slots empty.
    template <typename Matches> std::uint32_t find(std::uint64_t hash, Matches matches) const
    {
        if (m_slots.empty())
            return kNone;
        // The slot count is a power of two, so the mask acts as a remainder and wraps from the
        // last slot to the first.
        for (std::size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const std::uint32_t id = m_slots[i];
            if (id == kEmpty)
                return kNone;
            if (id != kRemoved && matches(id))
                return id;
        }
    }

    // The id that matches, or else newId, added: one pass over the slots. hashOf gives the hash
    // of any id already in the table.
    template <typename Matches, typename HashOf>
    std::uint32_t findOrAdd(std::uint64_t hash, Matches matches, std::uint32_t newId, HashOf hashOf)
    {
        // Removed marks count too, since they lengthen probes like live ids. With 16 slots, 12
        // used lead to a rehash: 13 * 4 = 52 exceeds 48. A table without slots gets its first ones
        // here.
        if ((m_used + 1) * 4 > m_slots.size() * 3)
            rehash(hashOf);
        std::size_t free = m_slots.size();
        std::size_t i = hash & (m_slots.size() - 1);
        for (;; i = (i + 1) & (m_slots.size() - 1)) {
            const std::uint32_t id = m_slots[i];
            if (id == kEmpty)
                break;
            // The first removed slot is remembered, but the search goes on: the matching id may
            // still follow, and adding newId now would store the name twice.
            if (id == kRemoved) {
                if (free == m_slots.size())
                    free = i;
            } else if (matches(id)) {
                return id;
            }
        }
        // Only taking an empty slot raises m_used; a reused removed mark was counted already.
        if (free == m_slots.size()) {
            free = i;
            ++m_used;
        }
        m_slots[free] = newId;
        ++m_live;
        return newId;
    }

    // Adds id, which is not in the table; hashOf gives the hash of any id in it.
    template <typename HashOf> void insert(std::uint32_t id, std::uint64_t hash, HashOf hashOf)
    {
        if ((m_used + 1) * 4 > m_slots.size() * 3)
            rehash(hashOf);
        std::size_t i = hash & (m_slots.size() - 1);
        // No names are compared here, so the caller must have found the name missing first.
        while (m_slots[i] != kEmpty && m_slots[i] != kRemoved)
            i = (i + 1) & (m_slots.size() - 1);
        if (m_slots[i] == kEmpty)
            ++m_used;
        m_slots[i] = id;
        ++m_live;
    }

    // The id must be in the table under this hash, since nothing else ends the loop. The slot
    // becomes a removed mark, not empty, so that ids placed after it stay reachable; m_used still
    // counts it.
    void erase(std::uint32_t id, std::uint64_t hash)
    {
        for (std::size_t i = hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i] == id) {
                m_slots[i] = kRemoved;
                --m_live;
                return;
            }
        }
    }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFF;
    static constexpr std::uint32_t kRemoved = 0xFFFFFFFE;

    // Keeps the live ids and drops the removed marks. Hashes are not stored, so hashOf computes
    // them again from owner and name, which must not change while an id is in the table.
    template <typename HashOf> void rehash(HashOf hashOf)
    {
        std::size_t size = 16;
        // Leaves at most three eighths in use after the next id. 12 live ids give 64 slots, as 32
        // * 3 = 96 is below 13 * 8 = 104; 2 live ids among many marks give 16, so a table can also
        // shrink.
        while (size * 3 < (m_live + 1) * 8)
            size *= 2;
        std::vector<std::uint32_t> old(size, kEmpty);
        old.swap(m_slots);
        for (const std::uint32_t id : old) {
            if (id == kEmpty || id == kRemoved)
                continue;
            std::size_t i = hashOf(id) & (m_slots.size() - 1);
            while (m_slots[i] != kEmpty)
                i = (i + 1) & (m_slots.size() - 1);
            m_slots[i] = id;
        }
        m_used = m_live;
    }

    std::vector<std::uint32_t> m_slots;
    std::size_t m_used = 0; // live ids and removed marks
    std::size_t m_live = 0;
};

} // namespace

// Nodes refer to each other by index into keys and values. Removal clears alive and takes the id
// out of its table, but the node stays in its list: ids are not reused, and a walk over a list
// must test alive.
struct Tree::Storage
{
    struct KeyNode
    {
        std::uint32_t parent;
        std::uint32_t name;
        std::uint16_t nameLength;
        bool alive;
        std::uint32_t firstChild;
        std::uint32_t nextSibling;
        std::uint32_t firstValue;
    };
    struct ValueNode
    {
        std::uint32_t key;
        std::uint32_t name;
        // Enough for the longest value name Windows accepts, 16383 units; callers must keep to
        // that.
        std::uint16_t nameLength;
        bool alive;
        std::uint32_t type;
        DataPool::Place data;
        std::uint32_t dataLength;
        std::uint32_t next;
    };

    std::deque<KeyNode> keys;
    std::deque<ValueNode> values;
    NamePool names;
    DataPool data;
    IdTable keyTable;
    IdTable valueTable;

    std::u16string_view keyName(std::uint32_t id) const
    {
        return names.get(keys[id].name, keys[id].nameLength);
    }
    std::u16string_view valueName(std::uint32_t id) const
    {
        return names.get(values[id].name, values[id].nameLength);
    }
    std::uint64_t keyHash(std::uint32_t id) const { return nameHash(keys[id].parent, keyName(id)); }
    std::uint64_t valueHash(std::uint32_t id) const
    {
        return nameHash(values[id].key, valueName(id));
    }

    // The parent is compared as well, since the subkeys of all keys share one table and can meet
    // in a probe run.
    std::uint32_t findChild(std::uint32_t parent, std::u16string_view name) const
    {
        return keyTable.find(nameHash(parent, name), [&](std::uint32_t id) {
            return keys[id].parent == parent && equalNames(keyName(id), name);
        });
    }
    std::uint32_t findValue(std::uint32_t key, std::u16string_view name) const
    {
        return valueTable.find(nameHash(key, name), [&](std::uint32_t id) {
            return values[id].key == key && equalNames(valueName(id), name);
        });
    }
    Value valueAt(std::uint32_t id) const
    {
        const ValueNode &node = values[id];
        return {std::u16string(valueName(id)), node.type, data.get(node.data, node.dataLength)};
    }

    // Removes a key, its values and everything below it.
    void kill(std::uint32_t top)
    {
        std::vector<std::uint32_t> pending{top};
        while (!pending.empty()) {
            const std::uint32_t id = pending.back();
            pending.pop_back();
            // A subkey removed earlier is still in its parent's list, but no longer in keyTable,
            // where erase needs to find it.
            if (!keys[id].alive)
                continue;
            keys[id].alive = false;
            keyTable.erase(id, keyHash(id));
            for (std::uint32_t v = keys[id].firstValue; v != kNone; v = values[v].next) {
                if (values[v].alive) {
                    values[v].alive = false;
                    valueTable.erase(v, valueHash(v));
                }
            }
            for (std::uint32_t c = keys[id].firstChild; c != kNone; c = keys[c].nextSibling)
                pending.push_back(c);
        }
    }
};

Tree::Tree() : m_storage(std::make_unique<Storage>())
{
    // The root gets id 0 and an empty name. It is not entered in keyTable, so no lookup by name
    // returns it.
    m_storage->keys.push_back({kNone, m_storage->names.add({}), 0, true, kNone, kNone, kNone});
}

Tree::~Tree() = default;

std::u16string Tree::name(KeyId key) const
{
    return std::u16string(m_storage->keyName(key));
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

// The list runs from newest to oldest and still has removed keys, hence the filter and the sort.
// Folded names are unique among live siblings, so ids never decide the order.
std::vector<KeyId> Tree::children(KeyId key) const
{
    std::vector<std::pair<std::u16string, KeyId>> found;
    const Storage &s = *m_storage;
    for (std::uint32_t c = s.keys[key].firstChild; c != kNone; c = s.keys[c].nextSibling) {
        if (s.keys[c].alive)
            found.emplace_back(foldCase(s.keyName(c)), c);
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
    for (std::uint32_t v = s.keys[key].firstValue; v != kNone; v = s.values[v].next) {
        if (s.values[v].alive)
            found.emplace_back(foldCase(s.valueName(v)), v);
    }
    std::sort(found.begin(), found.end());
    std::vector<Value> list;
    list.reserve(found.size());
    for (const auto &entry : found)
        list.push_back(s.valueAt(entry.second));
    return list;
}

// Searches and adds in one pass: id is the index the new node will have, and getting it back means
// the name was missing. An existing key keeps its first spelling.
KeyId Tree::addChild(KeyId key, std::u16string_view name)
{
    Storage &s = *m_storage;
    const auto id = static_cast<std::uint32_t>(s.keys.size());
    const std::uint32_t found = s.keyTable.findOrAdd(
        nameHash(key, name),
        [&](std::uint32_t other) {
            return s.keys[other].parent == key && equalNames(s.keyName(other), name);
        },
        id, [&](std::uint32_t other) { return s.keyHash(other); });
    if (found != id)
        return found;
    // keyTable already holds id, so the node must be appended before another lookup reads
    // keys[id].
    s.keys.push_back({key, s.names.add(name), static_cast<std::uint16_t>(name.size()), true, kNone,
                      s.keys[key].firstChild, kNone});
    s.keys[key].firstChild = id;
    return id;
}

// Adding the name again later gives a new id without subkeys or values.
bool Tree::removeChild(KeyId key, std::u16string_view name)
{
    const std::uint32_t found = m_storage->findChild(key, name);
    if (found == kNone)
        return false;
    m_storage->kill(found);
    return true;
}

void Tree::setValue(KeyId key, std::u16string_view name, std::uint32_t type,
                    const std::vector<std::uint8_t> &data)
{
    Storage &s = *m_storage;
    const auto length = static_cast<std::uint32_t>(data.size());
    // The node keeps its id, spelling and place in the list; only type and data change.
    if (const std::uint32_t found = s.findValue(key, name); found != kNone) {
        s.values[found].type = type;
        s.values[found].data = s.data.add(data);
        s.values[found].dataLength = length;
        return;
    }
    const auto id = static_cast<std::uint32_t>(s.values.size());
    // The node must exist before insert, because valueHash(id) reads its key and name.
    s.values.push_back({key, s.names.add(name), static_cast<std::uint16_t>(name.size()), true, type,
                        s.data.add(data), length, s.keys[key].firstValue});
    s.keys[key].firstValue = id;
    s.valueTable.insert(id, s.valueHash(id),
                        [&](std::uint32_t other) { return s.valueHash(other); });
}

bool Tree::removeValue(KeyId key, std::u16string_view name)
{
    Storage &s = *m_storage;
    const std::uint32_t found = s.findValue(key, name);
    if (found == kNone)
        return false;
    // Setting the name again later makes a new node, with the spelling given then.
    s.values[found].alive = false;
    s.valueTable.erase(found, s.valueHash(found));
    return true;
}

} // namespace platform::regtree
