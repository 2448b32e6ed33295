#pragma once

// The hash tables of regtree::Tree's storage. Private to the storage (regtreestore.cpp).
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace formats::regtree::store {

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
        for (auto i = static_cast<std::size_t>(hash & (m_slots.size() - 1));;
             i = (i + 1) & (m_slots.size() - 1)) {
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
        auto i = static_cast<std::size_t>(hash & (m_slots.size() - 1));
        while (m_slots[i].id != kEmpty && m_slots[i].id != kRemoved)
            i = (i + 1) & (m_slots.size() - 1);
        if (m_slots[i].id == kEmpty)
            ++m_used;
        m_slots[i] = slot;
        ++m_live;
    }

    void erase(std::uint32_t id, std::uint64_t hash)
    {
        for (auto i = static_cast<std::size_t>(hash & (m_slots.size() - 1));;
             i = (i + 1) & (m_slots.size() - 1)) {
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
            auto i = static_cast<std::size_t>(hashOf(slot) & (m_slots.size() - 1));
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

} // namespace formats::regtree::store
