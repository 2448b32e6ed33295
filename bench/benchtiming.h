#pragma once

// Timing helpers of the benchmark programs that time single calls rather than loops: a
// monotonic clock in nanoseconds and the order statistics of a set of samples.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

namespace bench {

// The monotonic clock, in nanoseconds.
inline std::int64_t nowNanoseconds()
{
    timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Durations of single calls, in nanoseconds.
class Samples
{
public:
    void add(double nanoseconds) { m_values.push_back(nanoseconds); }
    std::size_t size() const { return m_values.size(); }

    // The value below which the given fraction of the samples lie (0.5: the median); 0 when
    // there are none.
    double quantile(double fraction) const
    {
        if (m_values.empty())
            return 0;
        std::vector<double> sorted = m_values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t index =
            std::min(sorted.size() - 1, std::size_t(fraction * sorted.size()));
        return sorted[index];
    }
    double median() const { return quantile(0.5); }
    double minimum() const { return quantile(0); }

private:
    std::vector<double> m_values;
};

} // namespace bench
