#pragma once

// What the Linux backends share: a cache of the few readings used last.

#include <algorithm>
#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

namespace platform::native {

// The values used last, most recent first, at most capacity of them: readings of files that are
// dear to make again. Not locked by itself: whoever uses it holds lock() throughout, so that
// looking a value up, making it and keeping it are one step for every other thread.
template <typename Value> class RecentValues
{
public:
    explicit RecentValues(std::size_t capacity) : m_capacity(capacity) {}
    RecentValues(const RecentValues &) = delete;
    RecentValues &operator=(const RecentValues &) = delete;

    std::mutex &lock() { return m_lock; }

    // The first value for which match is true, moved to the front; null when there is none.
    template <typename Match> Value *find(Match match)
    {
        const auto found = std::find_if(m_values.begin(), m_values.end(), match);
        if (found == m_values.end())
            return nullptr;
        std::rotate(m_values.begin(), found, found + 1);
        return &m_values.front();
    }

    // Forgets every value for which match is true.
    template <typename Match> void forget(Match match)
    {
        m_values.erase(std::remove_if(m_values.begin(), m_values.end(), match), m_values.end());
    }

    // Puts value first, forgetting the least recent one when capacity values are kept already.
    Value &keep(Value value)
    {
        if (m_values.size() >= m_capacity)
            m_values.pop_back();
        m_values.insert(m_values.begin(), std::move(value));
        return m_values.front();
    }

private:
    std::mutex m_lock;
    const std::size_t m_capacity;
    std::vector<Value> m_values;
};

} // namespace platform::native
