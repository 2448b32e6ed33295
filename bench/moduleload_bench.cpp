// Module load: how long dlopen of the module takes in a Qt host (the application object up, Qt
// Core, Gui, Widgets and Network loaded, as in the suite's applications), against the same
// host loading an empty library linked against the same Qt modules. The difference is the
// module's own start-up work: its relocations and static initialisers, the installation locator
// among them.
//
// A realistic installation is present: the configuration files of 200 entries each, an
// auth.dll with a version resource, the registry hives, and about 100 other running processes
// (sleeping children of this program, one of them named "explorer.exe"). Every load happens in
// a fresh host process (this program started again with --load), so each one is a first load;
// module and empty library take turns.
//
//   moduleload_bench [LOADS]          LOADS of each library (default 60)
//   moduleload_bench --load LIBRARY   one host: prints the nanoseconds of dlopen(LIBRARY)
#include "benchsuite.h"
#include "benchtiming.h"

#include "platform/processtable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QUdpSocket>
#include <QWidget>

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr int kOtherProcesses = 100;

// One host: Qt up, then the timed dlopen. Prints the nanoseconds, and whether an application
// property "photoPluginRunner" appeared (the module's runner).
int loadOnce(int argc, char **argv, const char *library)
{
    QCoreApplication application(argc, argv);
    // The classes of every Qt module the module links, so all of them are loaded and in use.
    const char *const loaded[] = {QGuiApplication::staticMetaObject.className(),
                                  QWidget::staticMetaObject.className(),
                                  QUdpSocket::staticMetaObject.className()};
    if (std::strlen(loaded[0]) + std::strlen(loaded[1]) + std::strlen(loaded[2]) == 0)
        return 1;

    const std::int64_t start = bench::nowNanoseconds();
    void *handle = dlopen(library, RTLD_NOW | RTLD_LOCAL);
    const std::int64_t end = bench::nowNanoseconds();
    if (!handle) {
        std::fprintf(stderr, "moduleload_bench: %s\n", dlerror());
        return 1;
    }
    std::printf("%lld %d\n", static_cast<long long>(end - start),
                application.property("photoPluginRunner").isValid() ? 1 : 0);
    return 0;
}

// Starts program with arguments; its standard output goes to output when that is not -1.
pid_t start(const std::string &program, const std::vector<std::string> &arguments, int output)
{
    std::vector<char *> argv = {const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output >= 0)
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    pid_t child = -1;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// The time of dlopen(library) in a fresh host, in nanoseconds; -1 when the host failed. Sets
// published to whether the runner appeared on the application object.
double timeLoad(const std::string &self, const std::string &library, bool &published)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return -1;
    const pid_t host = start(self, {"--load", library}, pipe[1]);
    close(pipe[1]);
    std::string output;
    char buffer[256];
    for (ssize_t count; (count = read(pipe[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, std::size_t(count));
    close(pipe[0]);
    int status = 0;
    if (host < 0 || waitpid(host, &status, 0) != host || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    long long nanoseconds = 0;
    int runner = 0;
    if (std::sscanf(output.c_str(), "%lld %d", &nanoseconds, &runner) != 2)
        return -1;
    published = runner == 1;
    return double(nanoseconds);
}

// Other running processes for the module's process walk: sleeping copies of the benchmark's
// small program, the first one under the name of the desktop shell.
class OtherProcesses
{
public:
    OtherProcesses(const QString &directory, int count)
    {
        const QString shell = directory + QStringLiteral("/explorer.exe");
        const QString sleeper = directory + QStringLiteral("/sleeper");
        if (!QFile::copy(QStringLiteral(BENCH_PROCESS_PATH), shell) ||
            !QFile::copy(QStringLiteral(BENCH_PROCESS_PATH), sleeper))
            return;
        for (int i = 0; i < count; ++i) {
            const pid_t child =
                start(QFile::encodeName(i == 0 ? shell : sleeper).toStdString(), {"--sleep"}, -1);
            if (child > 0)
                m_children.push_back(child);
        }
    }
    ~OtherProcesses()
    {
        for (const pid_t child : m_children)
            kill(child, SIGKILL);
        for (const pid_t child : m_children)
            waitpid(child, nullptr, 0);
    }
    int count() const { return int(m_children.size()); }

private:
    std::vector<pid_t> m_children;
};

int runningProcesses()
{
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        entry.toInt(&number);
        count += number ? 1 : 0;
    }
    return count;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--load") == 0)
        return loadOnce(argc, argv, argv[2]);
    const int loads = argc > 1 ? std::atoi(argv[1]) : 60;
    if (loads <= 0) {
        std::fprintf(stderr, "usage: moduleload_bench [LOADS]\n");
        return 2;
    }

    const bench::BenchSuite suite(QStringLiteral(BENCH_PROCESS_PATH),
                                  QStringLiteral(BENCH_AUTH_DLL_PATH));
    if (!suite.isValid()) {
        std::fprintf(stderr, "moduleload_bench: cannot make the installation\n");
        return 1;
    }
    suite.exportEnvironment();
    const OtherProcesses others(suite.base(), kOtherProcesses);

    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    self[length] = '\0';
    const std::string libraries[] = {BENCH_EMPTY_LIBRARY_PATH, PHOTOPLUGIN_MODULE_PATH};
    bench::Samples samples[2];
    bool published[2] = {false, false};
    const int warmUp = 5;
    for (int round = 0; round < warmUp + loads; ++round) {
        for (int which = 0; which < 2; ++which) {
            const double nanoseconds = timeLoad(self, libraries[which], published[which]);
            if (nanoseconds < 0) {
                std::fprintf(stderr, "moduleload_bench: the host loading %s failed\n",
                             libraries[which].c_str());
                return 1;
            }
            if (round >= warmUp)
                samples[which].add(nanoseconds);
        }
    }

    std::printf("Module load: dlopen in a fresh Qt host, %d loads each, %d other processes "
                "running (%d of this benchmark), in microseconds\n\n",
                loads, runningProcesses(), others.count());
    std::printf("%-28s %10s %10s %10s\n", "library", "median", "minimum", "90th pct");
    const char *const names[] = {"empty library (same Qt)", "photoplugin"};
    for (int which = 0; which < 2; ++which)
        std::printf("%-28s %10.1f %10.1f %10.1f\n", names[which], samples[which].median() / 1e3,
                    samples[which].minimum() / 1e3, samples[which].quantile(0.9) / 1e3);
    const double difference = samples[1].median() - samples[0].median();
    std::printf("\nThe module's own start-up work (difference of the medians): %.1f us "
                "(target: under 500 us)\n",
                difference / 1e3);
    std::printf("Runner published on the application object: %s\n", published[1] ? "yes" : "no");

    // The locator looks for the desktop shell among the running processes only when the
    // process belongs to a login session; the snapshot's cost, measured apart, tells what that
    // adds where it does.
    bench::Samples snapshots;
    std::size_t listed = 0;
    for (int i = 0; i < 20; ++i) {
        std::vector<platform::ProcessEntry> processes;
        const std::int64_t start = bench::nowNanoseconds();
        platform::native::listProcesses(processes);
        snapshots.add(double(bench::nowNanoseconds() - start));
        listed = processes.size();
    }
    std::uint32_t session = platform::kNoSession;
    platform::native::processSessionId(platform::native::currentProcessId(), session);
    const bool noSession = session == platform::kNoSession;
    std::printf("A process snapshot of the %zu processes: %.1f us (median of 20); this process "
                "%s, so the locator %s it at load\n",
                listed, snapshots.median() / 1e3,
                noSession ? "has no login session" : "belongs to a login session",
                noSession ? "skips" : "takes");
    return 0;
}
