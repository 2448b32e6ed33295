// Command-line parsing (parseCommandLine) and payload building (the request, launcherArguments
// and launcherCommandLine) for command lines of about 1 k, 8 k and 32 k characters: a mode, a
// run of quoted file paths and a few options, as a multiple selection in the suite gives them.
// Prints Google Benchmark's figures, then the cost per character of the command line at each
// length and its growth from the shortest, which stays near 1 when the cost grows linearly, with
// a plain copy of the line as the floor of one pass over it.
#include "entry/commandline.h"
#include "entry/entrypoint.h"
#include "entry/handoff.h"

#include "medianreporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const int Lengths[] = {1024, 8192, 32768};
const char *const Stages[] = {"copy", "parse", "build", "both"};
const QString Program = QStringLiteral("/opt/Torvanel Office/vrnlaunch.exe");

// A command line of exactly length characters: "/photo2pdf", quoted picture paths (the last
// one's name padded to fit) and the options.
std::u16string commandLineOf(int length)
{
    const std::size_t size = std::size_t(length);
    const std::string options = " -src=menu -action=edit";
    std::string line = "/photo2pdf";
    for (int index = 0;; ++index) {
        char path[96];
        std::snprintf(path, sizeof path,
                      " \"C:\\Users\\Public\\Pictures\\Holiday 2024\\IMG_%04d.jpg\"", index);
        if (line.size() + std::strlen(path) + options.size() > size) {
            const std::size_t room = size - line.size() - options.size();
            if (room >= 4)
                line += " \"" + std::string(room - 3, 'x') + "\"";
            break;
        }
        line += path;
    }
    line += options;
    line.resize(size, ' ');
    return std::u16string(line.begin(), line.end());
}

// The floor: one pass over the line that copies it.
void copy(benchmark::State &state)
{
    const std::u16string line = commandLineOf(int(state.range(0)));
    for (auto _ : state) {
        std::u16string copied(line);
        benchmark::DoNotOptimize(copied.data());
    }
}

void parse(benchmark::State &state)
{
    const std::u16string line = commandLineOf(int(state.range(0)));
    for (auto _ : state) {
        OptionMap options;
        QStringList files;
        benchmark::DoNotOptimize(parseCommandLine(line.c_str(), options, files));
        benchmark::DoNotOptimize(files);
    }
}

void build(benchmark::State &state)
{
    const std::u16string line = commandLineOf(int(state.range(0)));
    OptionMap options;
    QStringList files;
    const EntryMode mode = parseCommandLine(line.c_str(), options, files);
    for (auto _ : state) {
        const HandOffRequest request = handOffRequestFor(mode, options, files);
        benchmark::DoNotOptimize(launcherCommandLine(Program, launcherArguments(request, false)));
    }
}

void both(benchmark::State &state)
{
    const std::u16string line = commandLineOf(int(state.range(0)));
    for (auto _ : state) {
        OptionMap options;
        QStringList files;
        const EntryMode mode = parseCommandLine(line.c_str(), options, files);
        const HandOffRequest request = handOffRequestFor(mode, options, files);
        benchmark::DoNotOptimize(launcherCommandLine(Program, launcherArguments(request, false)));
    }
}

void lengths(benchmark::internal::Benchmark *benchmark)
{
    for (int length : Lengths)
        benchmark->Arg(length);
    benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK(copy)->Apply(lengths);
BENCHMARK(parse)->Apply(lengths);
BENCHMARK(build)->Apply(lengths);
BENCHMARK(both)->Apply(lengths);

// Google Benchmark's console output, then nanoseconds per character of the command line.
class PerCharacterReporter : public bench::MedianReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nCost per character of the command line (growth: ns per character against "
                    "the 1 k line's)\n");
        std::printf("%-6s %8s %12s %10s %8s\n", "stage", "chars", "us per line", "ns/char",
                    "growth");
        for (const char *stage : Stages) {
            double first = 0;
            for (int length : Lengths) {
                const double *found = nanoseconds(stage + ("/" + std::to_string(length)));
                if (!found)
                    continue;
                const double perCharacter = *found / length;
                if (first == 0)
                    first = perCharacter;
                std::printf("%-6s %8d %12.2f %10.2f %8.2f\n", stage, length, *found / 1e3,
                            perCharacter, perCharacter / first);
            }
        }
        std::printf("Target: both (parse and build) within 2 ns per character; copy is the floor "
                    "of one pass over the line.\n");
    }
};

} // namespace

int main(int argc, char **argv)
{
    PerCharacterReporter reporter;
    return bench::runBenchmarks(argc, argv, reporter);
}
