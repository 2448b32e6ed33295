// Module load: how long dlopen of the module takes in a Qt host (the application object up, Qt
// Core, Gui, Widgets and Network loaded, as in the suite's applications), against the same
// host loading an empty library linked against the same Qt modules, without a login session
// and with one; every symbol bound at once, and functions bound at their first call (as
// QLibrary loads by default). Where the module's time goes: the same module code linked without its
// start-up code (so mapping and relocation alone), and the start-up's installation locator and
// product configuration timed apart in the same kind of host.
//
// A realistic installation is present: the setting, the registry hives, the configuration
// files of 200 entries each and an auth.dll with a version resource, both in the installation
// root and beside the host, which runs from the root as a suite application does; and 500
// other running processes (sleeping children of this program, one of them named
// "explorer.exe", none in a host's login session unless the benchmark runs in one without root).
// Every load happens in a fresh host process (a copy of this program started with --load), so each
// one is a first load; the libraries take turns.
//
//   moduleload_bench [LOADS]                        LOADS of each kind (default 60)
//   moduleload_bench --load LIBRARY none|session now|lazy
//                                                   one host: nanoseconds of dlopen(LIBRARY)
//   moduleload_bench --parts none|session           one host: nanoseconds of the start-up parts
#include "benchprocesses.h"
#include "benchsuite.h"
#include "benchtiming.h"

#include "install/configcipherkey.h"
#include "install/installlocator.h"
#include "install/kproductconfig.h"
#include "install/pdfedition.h"
#include "platform/processtable.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QUdpSocket>
#include <QWidget>

#include <dlfcn.h>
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
    {"module without start-up code", BENCH_WITHOUT_STARTUP_PATH, "now"},
    {"photoplugin", PHOTOPLUGIN_MODULE_PATH, "now"},
    {"empty library, lazy binding", BENCH_EMPTY_LIBRARY_PATH, "lazy"},
    {"photoplugin, lazy binding", PHOTOPLUGIN_MODULE_PATH, "lazy"},
    {"without start-up code, lazy", BENCH_WITHOUT_STARTUP_PATH, "lazy"},
};
constexpr int kLoadKinds = int(sizeof kLoads / sizeof kLoads[0]);
constexpr int kModule = 2;

// The application object, with a class of every Qt module the module links in use, and the
// login session as asked; false (with the reason on standard error) when it cannot be had.
bool prepareHost(const char *scenario)
{
    const char *const loaded[] = {QGuiApplication::staticMetaObject.className(),
                                  QWidget::staticMetaObject.className(),
                                  QUdpSocket::staticMetaObject.className()};
    std::string why;
    if (std::strlen(loaded[0]) + std::strlen(loaded[1]) + std::strlen(loaded[2]) == 0 ||
        !bench::setLoginSession(std::strcmp(scenario, "session") == 0, why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return false;
    }
    return true;
}

// One host: prints the nanoseconds of dlopen(library) and whether the module's runner appeared
// on the application object. Every symbol is bound at once, unless binding is "lazy" (as
// QLibrary loads by default): then functions are bound at their first call.
int loadOnce(int argc, char **argv, const char *library, const char *scenario, const char *binding)
{
    QCoreApplication application(argc, argv);
    if (!prepareHost(scenario))
        return 3;
    const std::int64_t start = bench::nowNanoseconds();
    const int mode = std::strcmp(binding, "lazy") == 0 ? RTLD_LAZY : RTLD_NOW;
    void *handle = dlopen(library, mode | RTLD_LOCAL);
    const std::int64_t end = bench::nowNanoseconds();
    if (!handle) {
        std::fprintf(stderr, "moduleload_bench: %s\n", dlerror());
        return 1;
    }
    std::printf("%lld %d\n", static_cast<long long>(end - start),
                application.property("photoPluginRunner").isValid() ? 1 : 0);
    return 0;
}

// One host: the module's start-up work done by the same code linked into this program, each
// part timed. Prints the nanoseconds of the edition's product-configuration question, the
// locator (with that answer already known), the module-wide product configuration over the
// root, and a process list taken apart.
int partsOnce(int argc, char **argv, const char *scenario)
{
    QCoreApplication application(argc, argv);
    if (!prepareHost(scenario))
        return 3;
    buildConfigCipherKey();
    const std::int64_t start = bench::nowNanoseconds();
    const bool pdf = isPdfStandaloneEdition();
    const std::int64_t edition = bench::nowNanoseconds();
    const std::u16string root = locateInstallRoot();
    const std::int64_t located = bench::nowNanoseconds();
    const KProductConfig config(root);
    const std::int64_t configured = bench::nowNanoseconds();
    std::vector<platform::ProcessEntry> processes;
    platform::native::listProcesses(processes);
    const std::int64_t listed = bench::nowNanoseconds();
    std::printf("%lld %lld %lld %lld %d\n", static_cast<long long>(edition - start),
                static_cast<long long>(located - edition),
                static_cast<long long>(configured - located),
                static_cast<long long>(listed - configured), !pdf && !root.empty() ? 1 : 0);
    return 0;
}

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
    bench::Samples parts[4]; // edition question, locator, module-wide configuration, list
    bool published = false;
    bool located = false;
};

void printLoads(const Scenario (&scenarios)[2])
{
    std::printf("%-30s %24s %24s\n", "", "no login session", "login session");
    std::printf("%-30s", "library");
    for (int s = 0; s < 2; ++s)
        std::printf(" %7s %7s %8s", "median", "minimum", "90th pct");
    std::printf("\n");
    for (int which = 0; which < kLoadKinds; ++which) {
        std::printf("%-30s", kLoads[which].name);
        for (const Scenario &scenario : scenarios) {
            const bench::Samples &samples = scenario.loads[which];
            std::printf(" %7.1f %7.1f %8.1f", samples.median() / 1e3, samples.minimum() / 1e3,
                        samples.quantile(0.9) / 1e3);
        }
        std::printf("\n");
    }
    std::printf("\nThe module's dlopen in times the empty library's (medians; target: 3 or "
                "less):\n");
    for (int s = 0; s < 2; ++s) {
        const Scenario &scenario = scenarios[s];
        if (scenario.available)
            std::printf("  %-17s %5.2f, with lazy binding %5.2f\n",
                        s == 0 ? "no login session" : "login session",
                        scenario.loads[kModule].median() / scenario.loads[0].median(),
                        scenario.loads[4].median() / scenario.loads[3].median());
    }
}

void printBreakdown(const Scenario (&scenarios)[2])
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
    const auto median = [](const bench::Samples &samples) { return samples.median(); };
    row("empty library: loading and its relocations",
        [&](const Scenario &s) { return median(s.loads[0]); });
    row("module: loading and relocation, beyond the empty library",
        [&](const Scenario &s) { return median(s.loads[1]) - median(s.loads[0]); });
    row("module: static initialisers, all",
        [&](const Scenario &s) { return median(s.loads[kModule]) - median(s.loads[1]); });
    row("  product configuration: the edition's question",
        [&](const Scenario &s) { return median(s.parts[0]); });
    row("  installation locator: marker, registry, shell search",
        [&](const Scenario &s) { return median(s.parts[1]); });
    row("  product configuration: the module-wide reader",
        [&](const Scenario &s) { return median(s.parts[2]); });
    row("  the rest: runner, meta type, cipher key, first use of pages", [&](const Scenario &s) {
        return median(s.loads[kModule]) - median(s.loads[1]) - median(s.parts[0]) -
               median(s.parts[1]) - median(s.parts[2]);
    });
    row("a process list, taken apart", [&](const Scenario &s) { return median(s.parts[3]); });
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--load") == 0)
        return loadOnce(argc, argv, argv[2], argv[3], argv[4]);
    if (argc == 3 && std::strcmp(argv[1], "--parts") == 0)
        return partsOnce(argc, argv, argv[2]);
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
    suite.exportEnvironment();
    const bench::OtherProcesses others(QStringLiteral(BENCH_PROCESS_PATH), suite.base(),
                                       kOtherProcesses);

    const std::string host = QFile::encodeName(hostCopy).toStdString();
    Scenario scenarios[2];
    std::vector<double> numbers;
    for (int round = 0; round < kWarmUp + loads; ++round) {
        for (int s = 0; s < 2; ++s) {
            Scenario &scenario = scenarios[s];
            if (!scenario.available)
                continue;
            bool unavailable = false;
            for (int which = 0; which < kLoadKinds && !unavailable; ++which) {
                const Load &load = kLoads[which];
                if (!runHost(host, {"--load", load.library, kScenarios[s], load.binding}, numbers,
                             unavailable) &&
                    !unavailable) {
                    std::fprintf(stderr, "moduleload_bench: the host loading %s failed\n",
                                 load.library);
                    return 1;
                }
                if (round >= kWarmUp && !unavailable)
                    scenario.loads[which].add(numbers[0]);
                if (which == kModule && !unavailable)
                    scenario.published = numbers.size() > 1 && numbers[1] == 1;
            }
            if (!unavailable && (!runHost(host, {"--parts", kScenarios[s]}, numbers, unavailable) ||
                                 numbers.size() < 5)) {
                std::fprintf(stderr, "moduleload_bench: the host timing the parts failed\n");
                return 1;
            }
            if (unavailable) {
                std::printf("(%s: not measured, the login session cannot be had here)\n",
                            kScenarios[s]);
                scenario.available = false;
                continue;
            }
            for (int part = 0; part < 4 && round >= kWarmUp; ++part)
                scenario.parts[part].add(numbers[std::size_t(part)]);
            scenario.located = numbers[4] == 1;
        }
    }

    std::printf("Module load: dlopen in a fresh Qt host running from the installation root, %d "
                "loads each, %d processes running (%d of this benchmark), in microseconds\n\n",
                loads, bench::runningProcesses(), others.count());
    printLoads(scenarios);
    printBreakdown(scenarios);
    std::printf("\nRunner published on the application object: %s; the full suite's "
                "installation root found: %s\n",
                scenarios[0].published ? "yes" : "no", scenarios[0].located ? "yes" : "no");
    return 0;
}
