#pragma once

// The pools of regtree::Tree's storage: names kept in 8 or 16 bits a unit, bytes kept in chunks,
// and the hash of a name under its owner. Private to the storage (regtreestore.cpp).
#include "formats/regtree.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

namespace formats::regtree::store {

inline constexpr std::uint32_t kNone = 0xFFFFFFFF;

// How a name is kept: 8 bits a unit when every unit is below 256, else 16; up to four 8-bit
// units inside the 32 bits that otherwise give its place in the pool.
enum NameForm : std::uint8_t
{
    kNarrow = 1,
    kInline = 2
};

inline constexpr std::size_t kInlineUnits = 4;

inline bool fitsNarrow(std::u16string_view name)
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

// Bytes kept in chunks of up to 64 KiB that nothing kept in them straddles, each found by its chunk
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
    static constexpr std::size_t kFirstChunkBytes = 256;

    static std::uint32_t place(std::size_t chunk, std::size_t offset)
    {
        return static_cast<std::uint32_t>(chunk << kChunkBits | offset);
    }
    // Room for size bytes (at most a chunk) in the chunk small things go to. Those chunks grow
    // from a small first one to 64 KiB: a tree of a few keys, as a reading of one key makes,
    // stays small.
    std::uint8_t *room(std::size_t size)
    {
        const std::size_t capacity = m_current == kNone ? 0 : m_chunks[m_current].size();
        if (m_current == kNone || capacity - m_used < size) {
            m_chunks.emplace_back(std::max<std::size_t>(
                size,
                std::min<std::size_t>(kChunkBytes, std::max(kFirstChunkBytes, 2 * capacity))));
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

} // namespace formats::regtree::store
