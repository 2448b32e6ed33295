// Hand-off from a long-lived host with 64 MiB, 256 MiB and 1 GiB of touched memory: how long a
// call of EntryPoint and of the runner's run takes until the launcher has started (the call has
// returned), against a bare posix_spawn of the same launcher with the same arguments from the
// same host (the limit: it leaves a zombie, so the module cannot start that way), posix_spawn
// with a session of the launcher's own (as the module starts it), two chained posix_spawns (the
// launcher started by a process that then exits, the floor of a re-parented start) and
// QProcess::startDetached (which forks, so its cost grows with the host's memory). The request
// is the typical one with one file, and once more with 1000 files, each against its own
// posix_spawn.
//
// The host creates its application object, then loads the module with dlopen, so the module
// publishes its runner on it. The installation is a temporary one whose launcher exits at once.
// The host is a child subreaper: the launchers the module starts are re-parented to it, and it
// reaps each launched process after its call, outside the timed part. The kinds take turns call
// by call, and each row shows the minimum beside the median: on a loaded machine the minimum is
// what a call costs when nothing else gets in its way.
//
//   handoff_bench [CALLS]    CALLS of each kind per memory size (default 200)
#include "benchsuite.h"
#include "benchtiming.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QProcess>
#include <QVariant>
#include <QVariantMap>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

extern char **environ;

namespace {

using EntryPointFunction = int (*)(void *, void *, const char16_t *, int);

// A request for the photo-to-PDF application from the context menu with these files: its
// command line and the launcher arguments the module builds for it, the program first.
struct Request
{
    std::u16string commandLine;
    std::vector<std::string> launcherArguments;
};

Request requestFor(const std::string &launcher, const QStringList &files)
{
    QString line = QStringLiteral("/photo2pdf");
    for (const QString &file : files)
        line += QLatin1String(" \"") + file + QLatin1Char('"');
    line += QLatin1String(" -src=menu");
    const QByteArray payload =
        (QLatin1String("\"/file=") + files.join(QLatin1Char('|')) + QLatin1Char('"'))
            .toUtf8()
            .toBase64();
    return {line.toStdU16String(),
            {launcher, "Run", "/InstanceId=JuxCloudSvr", "juxcloudsvrimp.dll", "/run_app",
             "/app_id=photo2pdf", "/src=photo_menu", "/app_params=" + payload.toStdString()}};
}

// The typical request, with one file.
QStringList oneFile()
{
    return {QStringLiteral("C:\\My Pictures\\a.jpg")};
}

// A multiple selection of 1000 pictures, as long as the launcher's line allows.
QStringList thousandFiles()
{
    QStringList files;
    for (int i = 0; i < 1000; ++i)
        files.append(QStringLiteral("C:\\Pics\\%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
    return files;
}

// The argument vector of posix_spawn for arguments.
std::vector<char *> argumentVector(std::vector<std::string> &arguments)
{
    std::vector<char *> vector;
    for (std::string &argument : arguments)
        vector.push_back(argument.data());
    vector.push_back(nullptr);
    return vector;
}

constexpr std::size_t kPage = 4096;

// Anonymous memory of the host with every page written, so it is resident and a fork has to
// copy the page tables of all of it.
class TouchedMemory
{
public:
    explicit TouchedMemory(std::size_t bytes) : m_bytes(bytes)
    {
        void *memory =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return;
        m_memory = static_cast<unsigned char *>(memory);
        for (std::size_t offset = 0; offset < bytes; offset += kPage)
            m_memory[offset] = static_cast<unsigned char>(offset / kPage);
    }
    ~TouchedMemory()
    {
        if (m_memory)
            munmap(m_memory, m_bytes);
    }
    bool isValid() const { return m_memory != nullptr; }

private:
    std::size_t m_bytes;
    unsigned char *m_memory = nullptr;
};

// The host's resident memory in MiB.
long residentMebibytes()
{
    long pages = 0;
    long resident = 0;
    if (FILE *statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * long(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// Waits for one launched process to end and reaps it; false when there is none.
bool reapOne()
{
    for (;;) {
        if (waitpid(-1, nullptr, 0) >= 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// One way of starting the launcher; true when it started.
struct Method
{
    const char *name;
    std::size_t floor; // the row of posix_spawn with the same arguments
    std::function<bool()> start;
};

} // namespace

int main(int argc, char **argv)
{
    const int calls = argc > 1 ? std::atoi(argv[1]) : 200;
    if (calls <= 0) {
        std::fprintf(stderr, "usage: handoff_bench [CALLS]\n");
        return 2;
    }
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    const bench::BenchSuite suite(QStringLiteral(BENCH_PROCESS_PATH),
                                  QStringLiteral(BENCH_AUTH_DLL_PATH));
    if (!suite.isValid()) {
        std::fprintf(stderr, "handoff_bench: cannot make the installation\n");
        return 1;
    }
    suite.exportEnvironment();

    QCoreApplication application(argc, argv);
    void *module = dlopen(PHOTOPLUGIN_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "handoff_bench: %s\n", dlerror());
        return 1;
    }
    const auto entryPoint = reinterpret_cast<EntryPointFunction>(dlsym(module, "EntryPoint"));
    QObject *runner = qvariant_cast<QObject *>(application.property("photoPluginRunner"));
    if (!entryPoint || !runner) {
        std::fprintf(stderr, "handoff_bench: no EntryPoint or no published runner\n");
        return 1;
    }
    const QMetaMethod run = runner->metaObject()->method(
        runner->metaObject()->indexOfMethod("run(QString,QVariantMap)"));
    const QVariantMap parameters = {
        {QStringLiteral("appId"), QStringLiteral("photo2pdf")},
        {QStringLiteral("src"), QStringLiteral("menu")},
        {QStringLiteral("file"), QStringLiteral("C:\\My Pictures\\a.jpg")}};

    const std::string launcher = QFile::encodeName(suite.launcher()).toStdString();
    Request one = requestFor(launcher, oneFile());
    Request thousand = requestFor(launcher, thousandFiles());
    std::vector<char *> spawnArguments = argumentVector(one.launcherArguments);
    std::vector<char *> thousandArguments = argumentVector(thousand.launcherArguments);
    QStringList detachedArguments;
    for (std::size_t i = 1; i < one.launcherArguments.size(); ++i)
        detachedArguments.append(QString::fromStdString(one.launcherArguments[i]));

    posix_spawnattr_t ownSession;
    posix_spawnattr_init(&ownSession);
    posix_spawnattr_setflags(&ownSession, POSIX_SPAWN_SETSID);

    // Each kind with the row it is compared with: posix_spawn with the same arguments.
    std::vector<Method> methods;
    const auto spawn = [&](std::vector<char *> &arguments) {
        pid_t child = 0;
        return posix_spawn(&child, launcher.c_str(), nullptr, nullptr, arguments.data(), environ) ==
               0;
    };
    methods.push_back({"posix_spawn", 0, [&] { return spawn(spawnArguments); }});
    methods.push_back({"posix_spawn, own session", 0, [&] {
                           pid_t child = 0;
                           return posix_spawn(&child, launcher.c_str(), nullptr, &ownSession,
                                              spawnArguments.data(), environ) == 0;
                       }});
    // The hand-off's floor: the launcher started by a process that exits then (reaped here), as
    // a re-parented start needs.
    std::vector<char *> chainArguments = spawnArguments;
    chainArguments.insert(chainArguments.begin() + 1, const_cast<char *>("--chain"));
    methods.push_back({"two chained posix_spawn", 0, [&] {
                           pid_t child = 0;
                           if (posix_spawn(&child, launcher.c_str(), nullptr, nullptr,
                                           chainArguments.data(), environ) != 0)
                               return false;
                           int status = 0;
                           while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
                           }
                           return WIFEXITED(status) && WEXITSTATUS(status) == 0;
                       }});
    methods.push_back({"EntryPoint", 0, [&] {
                           return entryPoint(nullptr, module, one.commandLine.c_str(), 1) == 1;
                       }});
    methods.push_back({"run", 0, [&] {
                           bool started = false;
                           run.invoke(runner, Qt::DirectConnection, Q_RETURN_ARG(bool, started),
                                      Q_ARG(QString, QStringLiteral("picferry")),
                                      Q_ARG(QVariantMap, parameters));
                           return started;
                       }});
    const std::size_t thousandSpawn = methods.size();
    methods.push_back(
        {"posix_spawn, 1000 files", thousandSpawn, [&] { return spawn(thousandArguments); }});
    methods.push_back({"EntryPoint, 1000 files", thousandSpawn, [&] {
                           return entryPoint(nullptr, module, thousand.commandLine.c_str(), 1) == 1;
                       }});
    methods.push_back({"QProcess::startDetached", 0, [&] {
                           return QProcess::startDetached(suite.launcher(), detachedArguments);
                       }});

    const std::size_t chainIndex = 2;
    const std::size_t entryPointIndex = 3;
    const std::size_t sizes[] = {64, 256, 1024};
    std::vector<std::vector<bench::Samples>> samples(std::size(sizes),
                                                     std::vector<bench::Samples>(methods.size()));
    std::vector<long> resident;
    for (std::size_t size = 0; size < std::size(sizes); ++size) {
        const TouchedMemory memory(sizes[size] * 1024 * 1024);
        if (!memory.isValid()) {
            std::fprintf(stderr, "handoff_bench: cannot map %zu MiB\n", sizes[size]);
            return 1;
        }
        resident.push_back(residentMebibytes());
        // A few rounds first, unmeasured, for the page cache and the module's caches; then the
        // kinds take turns, so slow drifts of the machine touch them alike. The fork-based
        // reference runs last, on its own: after a fork every page of the host is
        // copy-on-write, and the first write to each (the others' children write on the
        // host's memory too) would be charged to whoever comes next.
        const int warmUp = 10;
        const std::size_t forking = methods.size() - 1;
        for (const bool forkRounds : {false, true}) {
            for (int round = 0; round < warmUp + calls; ++round) {
                for (std::size_t i = 0; i < methods.size(); ++i) {
                    if ((i == forking) != forkRounds)
                        continue;
                    const std::int64_t start = bench::nowNanoseconds();
                    const bool started = methods[i].start();
                    const std::int64_t end = bench::nowNanoseconds();
                    if (!started) {
                        std::fprintf(stderr, "handoff_bench: %s did not start the launcher\n",
                                     methods[i].name);
                        return 1;
                    }
                    if (round >= warmUp)
                        samples[size][i].add(double(end - start));
                    reapOne();
                }
            }
        }
    }

    std::printf("Hand-off until the launcher has started, %d calls of each kind: median and "
                "minimum in microseconds,\nthen both against those of posix_spawn with the same "
                "arguments at the same host memory\n\n",
                calls);
    std::printf("%-26s", "host memory (resident)");
    for (std::size_t size = 0; size < std::size(sizes); ++size) {
        char cell[64];
        std::snprintf(cell, sizeof cell, "%zu MiB (%ld MiB)", sizes[size], resident[size]);
        std::printf(" %26s", cell);
    }
    std::printf(" %12s\n", "1 GiB/64 MiB");
    for (std::size_t i = 0; i < methods.size(); ++i) {
        std::printf("%-26s", methods[i].name);
        for (std::size_t size = 0; size < std::size(sizes); ++size) {
            const bench::Samples &these = samples[size][i];
            const bench::Samples &floor = samples[size][methods[i].floor];
            char cell[64];
            std::snprintf(cell, sizeof cell, "%.0f %.0f  %.2fx %.2fx", these.median() / 1000,
                          these.minimum() / 1000, these.median() / floor.median(),
                          these.minimum() / floor.minimum());
            std::printf(" %26s", cell);
        }
        std::printf(" %12.2f\n", samples.back()[i].median() / samples.front()[i].median());
    }
    std::printf("\nEntryPoint in times two chained posix_spawns (the hand-off's floor), median "
                "and minimum:");
    for (std::size_t size = 0; size < std::size(sizes); ++size)
        std::printf(" %.2f %.2f",
                    samples[size][entryPointIndex].median() / samples[size][chainIndex].median(),
                    samples[size][entryPointIndex].minimum() / samples[size][chainIndex].minimum());
    std::printf("\nTargets: EntryPoint and run flat in host memory; EntryPoint within 2.5x "
                "posix_spawn with one file and within 4x with 1000 files.\n");
    posix_spawnattr_destroy(&ownSession);
    while (reapOne()) {
    }
    return 0;
}
