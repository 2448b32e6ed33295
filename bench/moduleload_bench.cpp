// Module load: how long dlopen of the module takes in a Qt host (the application object up, Qt
// Core, Gui, Widgets and Network loaded, as in the suite's applications), against its floors
// measured in the same run: the same host loading an empty library linked against the same Qt
// modules, and an "imports only" library made from the module's own dynamic relocations (the
// symbols it binds, no code that runs); without a login session and with one; every symbol bound
// at once, and functions bound at their first call (as QLibrary loads by default). With a login
// session the shell search reads every process: its floor is a bare loop that reads one link of
// each process over the same /proc. Where the module's time goes: the module's code linked
// without its start-up code (so mapping and relocation alone), and the start-up's parts timed
// apart in the same kind of host, each where the module runs it.
//
// A realistic installation is present: the setting, the registry hives, the configuration
// files of 200 entries each and an auth.dll with a version resource, both in the installation
// root and beside the host, which runs from the root as a suite application does; and 500
// other running processes (sleeping children of this program, one of them named
// "explorer.exe", none in a host's login session unless the benchmark runs in one without root).
// Every measurement happens in a fresh host process (a copy of this program started with one of
// the options below), so each load is a first load; the kinds take turns.
//
//   moduleload_bench [LOADS]                        LOADS of each kind (default 60)
//   moduleload_bench --load LIBRARY none|session now|lazy
//                                                   one host: nanoseconds of dlopen(LIBRARY)
//   moduleload_bench --parts none|session           one host: nanoseconds of the start-up parts
//   moduleload_bench --search none|session          one host: nanoseconds of the shell search
//   moduleload_bench --proc-loop link|name          one host: nanoseconds of the bare loop
#include "benchprocesses.h"
#include "benchtiming.h"
#include "moduleloadhosts.h"

#include "benchsuite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kOtherProcesses = 500;
constexpr int kWarmUp = 5;

const char *const kScenarios[] = {"none", "session"};

// What the hosts load, and how.
struct Load
{
    const char *name;
    const char *library;
    const char *binding;
};
const Load kLoads[] = {
    {"empty library (same Qt)", BENCH_EMPTY_LIBRARY_PATH, "now"},
    {"imports only (module's relocations)", BENCH_IMPORTS_ONLY_PATH, "now"},
    {"module without start-up code", BENCH_WITHOUT_STARTUP_PATH, "now"},
    {"photoplugin", PHOTOPLUGIN_MODULE_PATH, "now"},
    {"empty library, lazy binding", BENCH_EMPTY_LIBRARY_PATH, "lazy"},
    {"imports only, lazy", BENCH_IMPORTS_ONLY_PATH, "lazy"},
    {"without start-up code, lazy", BENCH_WITHOUT_STARTUP_PATH, "lazy"},
    {"photoplugin, lazy binding", PHOTOPLUGIN_MODULE_PATH, "lazy"},
};
constexpr int kLoadKinds = int(sizeof kLoads / sizeof kLoads[0]);
constexpr int kEmpty = 0;
constexpr int kImportsOnly = 1;
constexpr int kWithoutStartup = 2;
constexpr int kModule = 3;
constexpr int kLazy = 4; // the same kinds again, bound lazily

// The start-up parts, as the parts host prints them.
enum Part
{
    CipherKey,
    VersionLibrary,
    Edition,
    Locator,
    ModuleWideReader,
    Parts
};

// Runs host with arguments and reads the numbers it prints; false when it failed. Exit status 3
// (the login session could not be had) sets unavailable.
bool runHost(const std::string &host, const std::vector<std::string> &arguments,
             std::vector<double> &numbers, bool &unavailable)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return false;
    const pid_t child = bench::startProcess(host, arguments, pipe[1]);
    close(pipe[1]);
    std::string output;
    char buffer[256];
    for (ssize_t count; (count = read(pipe[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(count));
    close(pipe[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return false;
    unavailable = WEXITSTATUS(status) == 3;
    numbers.clear();
    const char *cursor = output.c_str();
    for (char *end = nullptr;; cursor = end) {
        const double number = std::strtod(cursor, &end);
        if (end == cursor)
            break;
        numbers.push_back(number);
    }
    return WEXITSTATUS(status) == 0 && !numbers.empty();
}

// What is measured of one scenario.
struct Scenario
{
    bool available = true;
    bench::Samples loads[kLoadKinds];
    bench::Samples parts[Parts];
    bench::Samples search;
    bool published = false;
    bool located = false;
};

// The floors that depend on no scenario: the bare loops over /proc.
struct ProcLoops
{
    bench::Samples link;
    bench::Samples name;
    int processes = 0;
};

double median(const bench::Samples &samples)
{
    return samples.median();
}

void printLoads(const Scenario (&scenarios)[2])
{
    std::printf("%-37s %24s %24s\n", "", "no login session", "login session");
    std::printf("%-37s", "library");
    for (int s = 0; s < 2; ++s)
        std::printf(" %7s %7s %8s", "median", "minimum", "90th pct");
    std::printf("\n");
    for (int which = 0; which < kLoadKinds; ++which) {
        std::printf("%-37s", kLoads[which].name);
        for (const Scenario &scenario : scenarios) {
            const bench::Samples &samples = scenario.loads[which];
            std::printf(" %7.1f %7.1f %8.1f", samples.median() / 1e3, samples.minimum() / 1e3,
                        samples.quantile(0.9) / 1e3);
        }
        std::printf("\n");
    }
}

void printRatios(const Scenario (&scenarios)[2], const ProcLoops &loops)
{
    std::printf("\nThe module against its floors (medians):\n");
    for (int s = 0; s < 2; ++s) {
        const Scenario &scenario = scenarios[s];
        if (!scenario.available)
            continue;
        const bench::Samples *loads = scenario.loads;
        std::printf("  %-17s module / imports only %5.2f (lazy %5.2f), / empty library %5.2f "
                    "(lazy %5.2f)%s\n",
                    s == 0 ? "no login session" : "login session",
                    median(loads[kModule]) / median(loads[kImportsOnly]),
                    median(loads[kLazy + kModule]) / median(loads[kLazy + kImportsOnly]),
                    median(loads[kModule]) / median(loads[kEmpty]),
                    median(loads[kLazy + kModule]) / median(loads[kLazy + kEmpty]),
                    s == 0 ? "; targets 1.6 against imports only, 3.5 against the empty library"
                           : "");
    }
    if (!scenarios[1].available)
        return;
    const double loop = median(loops.link);
    std::printf("  shell search %.1f us / bare loop of one link a process %.1f us: %.2f "
                "(target 1.1); / one command name a process %.1f us: %.2f\n",
                median(scenarios[1].search) / 1e3, loop / 1e3, median(scenarios[1].search) / loop,
                median(loops.name) / 1e3, median(scenarios[1].search) / median(loops.name));
    if (scenarios[0].available)
        std::printf("  load with a session / (load without + loop) %.2f; with the loop of "
                    "command names %.2f (target 1.1)\n",
                    median(scenarios[1].loads[kModule]) /
                        (median(scenarios[0].loads[kModule]) + loop),
                    median(scenarios[1].loads[kModule]) /
                        (median(scenarios[0].loads[kModule]) + median(loops.name)));
}

void printBreakdown(const Scenario (&scenarios)[2], const ProcLoops &loops)
{
    std::printf("\nWhere the module's time goes, in microseconds (medians; the start-up parts "
                "timed apart in the same kind of host):\n");
    std::printf("%-62s %12s %12s\n", "", "no session", "session");
    const auto row = [&](const char *name, auto value) {
        std::printf("%-62s", name);
        for (const Scenario &scenario : scenarios) {
            if (scenario.available)
                std::printf(" %12.1f", value(scenario) / 1e3);
            else
                std::printf(" %12s", "-");
        }
        std::printf("\n");
    };
    const auto load = [](const Scenario &s, int which) { return median(s.loads[which]); };
    row("empty library: loading and its relocations",
        [&](const Scenario &s) { return load(s, kEmpty); });
    row("imports only: binding the module's imports, beyond that",
        [&](const Scenario &s) { return load(s, kImportsOnly) - load(s, kEmpty); });
    row("module without start-up code: its own code, beyond that",
        [&](const Scenario &s) { return load(s, kWithoutStartup) - load(s, kImportsOnly); });
    row("module: static initialisers, all",
        [&](const Scenario &s) { return load(s, kModule) - load(s, kWithoutStartup); });
    row("  configuration cipher key",
        [&](const Scenario &s) { return median(s.parts[CipherKey]); });
    row("  the version library loaded",
        [&](const Scenario &s) { return median(s.parts[VersionLibrary]); });
    row("  edition: auth.dll, the two configuration files",
        [&](const Scenario &s) { return median(s.parts[Edition]); });
    row("  installation locator: marker, registry, shell search",
        [&](const Scenario &s) { return median(s.parts[Locator]); });
    row("    of which the shell search (timed alone)",
        [&](const Scenario &s) { return median(s.search); });
    row("  product configuration: the module-wide reader",
        [&](const Scenario &s) { return median(s.parts[ModuleWideReader]); });
    row("  the rest: runner, meta type, first use of pages", [&](const Scenario &s) {
        double rest = load(s, kModule) - load(s, kWithoutStartup);
        for (const Part part : {CipherKey, VersionLibrary, Edition, Locator, ModuleWideReader})
            rest -= median(s.parts[part]);
        return rest;
    });
    std::printf("%-62s %12.1f\n", "floor: bare loop over /proc, one link a process",
                median(loops.link) / 1e3);
    std::printf("%-62s %12.1f\n", "        the same, one command name a process",
                median(loops.name) / 1e3);
    std::printf("(%d processes read by the loops)\n", loops.processes);
}

// One round of every kind of host of one scenario; false when a host failed.
bool measureScenario(const std::string &host, int s, bool counted, Scenario &scenario)
{
    std::vector<double> numbers;
    bool unavailable = false;
    for (int which = 0; which < kLoadKinds && !unavailable; ++which) {
        const Load &load = kLoads[which];
        if (!runHost(host, {"--load", load.library, kScenarios[s], load.binding}, numbers,
                     unavailable) &&
            !unavailable) {
            std::fprintf(stderr, "moduleload_bench: the host loading %s failed\n", load.library);
            return false;
        }
        if (counted && !unavailable)
            scenario.loads[which].add(numbers[0]);
        if (which == kModule && !unavailable)
            scenario.published = numbers.size() > 1 && numbers[1] == 1;
    }
    if (!unavailable && (!runHost(host, {"--parts", kScenarios[s]}, numbers, unavailable) ||
                         numbers.size() < Parts + 1)) {
        std::fprintf(stderr, "moduleload_bench: the host timing the parts failed\n");
        return false;
    }
    if (unavailable) {
        std::printf("(%s: not measured, the login session cannot be had here)\n", kScenarios[s]);
        scenario.available = false;
        return true;
    }
    for (int part = 0; part < Parts && counted; ++part)
        scenario.parts[part].add(numbers[std::size_t(part)]);
    scenario.located = numbers[Parts] == 1;
    if (!runHost(host, {"--search", kScenarios[s]}, numbers, unavailable)) {
        std::fprintf(stderr, "moduleload_bench: the host timing the shell search failed\n");
        return false;
    }
    if (counted)
        scenario.search.add(numbers[0]);
    return true;
}

bool measureLoops(const std::string &host, bool counted, ProcLoops &loops)
{
    std::vector<double> numbers;
    bool unavailable = false;
    for (const char *what : {"link", "name"}) {
        if (!runHost(host, {"--proc-loop", what}, numbers, unavailable) || numbers.size() < 2) {
            std::fprintf(stderr, "moduleload_bench: the host timing the loop failed\n");
            return false;
        }
        if (counted)
            (std::strcmp(what, "link") == 0 ? loops.link : loops.name).add(numbers[0]);
        loops.processes = int(numbers[1]);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--load") == 0)
        return bench::loadHost(argc, argv, argv[2], argv[3], argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "--parts") == 0)
        return bench::partsHost(argc, argv, argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--search") == 0)
        return bench::searchHost(argc, argv, argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--proc-loop") == 0)
        return bench::procLoopHost(argc, argv, argv[2]);
    const int loads = argc > 1 ? std::atoi(argv[1]) : 60;
    if (loads <= 0 || argc > 2) {
        std::fprintf(stderr, "usage: moduleload_bench [LOADS]\n");
        return 2;
    }

    const bench::BenchSuite suite(QStringLiteral(BENCH_PROCESS_PATH),
                                  QStringLiteral(BENCH_AUTH_DLL_PATH));
    // The host runs from the installation root, beside its configuration and auth.dll.
    const QString hostCopy = suite.root() + QStringLiteral("/suiteapp");
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (!suite.isValid() || length <= 0 ||
        !QFile::copy(QFile::decodeName(QByteArray(self, int(length))), hostCopy)) {
        std::fprintf(stderr, "moduleload_bench: cannot make the installation\n");
        return 1;
    }
    // A program of the installation finds the version library in ../lib/photoplugin, which
    // leads to the module's: the parts host, running this code from the root, loads it so.
    const QString versionLibrary =
        QFileInfo(QStringLiteral(PHOTOPLUGIN_MODULE_PATH)).absolutePath() + QStringLiteral("/") +
        QStringLiteral(PHOTOPLUGIN_SYSTEM_DIR_NAME);
    if (!QDir().mkpath(suite.root() + QStringLiteral("/../lib")) ||
        !QFile::link(versionLibrary, suite.root() + QStringLiteral("/../lib/") +
                                         QStringLiteral(PHOTOPLUGIN_SYSTEM_DIR_NAME))) {
        std::fprintf(stderr, "moduleload_bench: cannot link the version library\n");
        return 1;
    }
    suite.exportEnvironment();
    const bench::OtherProcesses others(QStringLiteral(BENCH_PROCESS_PATH), suite.base(),
                                       kOtherProcesses);

    const std::string host = QFile::encodeName(hostCopy).toStdString();
    Scenario scenarios[2];
    ProcLoops loops;
    for (int round = 0; round < kWarmUp + loads; ++round) {
        const bool counted = round >= kWarmUp;
        for (int s = 0; s < 2; ++s) {
            if (scenarios[s].available && !measureScenario(host, s, counted, scenarios[s]))
                return 1;
        }
        if (!measureLoops(host, counted, loops))
            return 1;
    }

    std::printf("Module load: dlopen in a fresh Qt host running from the installation root, %d "
                "loads each, %d processes running (%d of this benchmark), in microseconds\n\n",
                loads, bench::runningProcesses(), others.count());
    printLoads(scenarios);
    printRatios(scenarios, loops);
    printBreakdown(scenarios, loops);
    std::printf("\nRunner published on the application object: %s; the full suite's "
                "installation root found: %s\n",
                scenarios[0].published ? "yes" : "no", scenarios[0].located ? "yes" : "no");
    return 0;
}
