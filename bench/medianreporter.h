#pragma once

// A Google Benchmark console reporter that also keeps each benchmark's CPU time per call, for a
// table of its own after the console output; and the main function of such a program.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class MedianReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal.
    MedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    // Keeps each benchmark's CPU time per call in nanoseconds: the median over repetitions
    // when there are any, otherwise the one run.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const std::string name = run.run_name.str();
            const double nanoseconds =
                run.GetAdjustedCPUTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_nanoseconds[name] = nanoseconds;
            else if (run.run_type == Run::RT_Iteration && !m_nanoseconds.count(name))
                m_nanoseconds[name] = nanoseconds;
        }
    }

protected:
    // The nanoseconds kept for the benchmark of that name; null when it did not run.
    const double *nanoseconds(const std::string &name) const
    {
        const auto found = m_nanoseconds.find(name);
        return found == m_nanoseconds.end() ? nullptr : &found->second;
    }

private:
    std::map<std::string, double> m_nanoseconds;
};

// Runs the benchmarks the command line selects with reporter; the program's exit status.
inline int runBenchmarks(int argc, char **argv, MedianReporter &reporter)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
