// photoplugin-tool locate over a large user hive of each shape that costs most (one key of
// millions of values before the one asked for, the installer's section repeated with one value
// each, keys 200 levels deep, two long lines, one value in hex continued over a million lines)
// and an ordinary export, from 8 to 60 MiB: the time of the whole command (a fresh process each
// run) beyond the same command over a hive of a few bytes, beside the line-scan floor (one pass
// that maps the file and counts its lines with memchr, timed in the same run), the time per MiB,
// and the memory the process held at its peak beyond the small hive's run. Then what the
// locator leaves held on the heap once it has run (as at the module's load), over each shape's
// largest file against the small one. Targets: within 2.5 times the floor, the time per MiB
// flat, at most 8 MiB beyond the small hive at the peak, nothing of the file held after.
//
//   hivelocate_bench [RUNS]     RUNS of each size and shape (default 5)
//   hivelocate_bench --held     runs the locator in this process, prints the heap it left held
#include "benchtiming.h"

#include "install/configcipherkey.h"
#include "install/installlocator.h"

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
const std::string kLast = "[HKEY_CURRENT_USER\\Software\\Torvanel\\Office\\6.0\\Common]\n"
                          "\"InstallRoot\"=\"/srv/suite\"\n";

const std::string kInstallerKey = "[HKEY_CURRENT_USER\\Software\\Torvanel\\Office\\6.0\\Common]\n";
const std::string kRoot = "\"InstallRoot\"=\"/srv/suite\"\n";

std::string manyValues(std::size_t bytes)
{
    std::string file = kHeader + kInstallerKey;
    for (int i = 0; file.size() < bytes; ++i)
        file += "\"v" + std::to_string(i) + "\"=\"x\"\n";
    return file + kRoot;
}

std::string repeatedSection(std::size_t bytes)
{
    std::string file = kHeader;
    for (int i = 0; file.size() < bytes; ++i)
        file += kInstallerKey + "\"v" + std::to_string(i) + "\"=\"x\"\n";
    return file + kInstallerKey + kRoot;
}

std::string deepKeys(std::size_t bytes)
{
    std::string file = kHeader;
    for (int i = 0; file.size() < bytes; ++i) {
        file += "[HKEY_CURRENT_USER\\Software\\K" + std::to_string(i);
        for (int depth = 0; depth < 200; ++depth)
            file += "\\k" + std::to_string(depth);
        file += "]\n";
    }
    return file + kLast;
}

std::string longLines(std::size_t bytes)
{
    std::string file = kHeader + "[HKEY_CURRENT_USER\\Software\\Long]\n\"Text\"=\"";
    file.append(bytes / 2, 'x');
    file += "\"\n\"Bytes\"=hex:";
    while (file.size() < bytes)
        file += "5a,";
    return file + "00\n" + kLast;
}

// One binary value of the installer's key, as the registry editor wraps it: 25 bytes a line.
std::string hexContinued(std::size_t bytes)
{
    std::string file = kHeader + kInstallerKey + "\"Blob\"=hex:5a";
    const std::string line =
        ",\\\n  5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a";
    while (file.size() < bytes)
        file += line;
    return file + "\n" + kRoot;
}

std::string ordinaryExport(std::size_t bytes)
{
    std::string file = kHeader;
    for (int i = 0; file.size() < bytes; ++i) {
        const std::string key = "[HKEY_CURRENT_USER\\Software\\Vendor" + std::to_string(i % 50) +
                                "\\Application\\Settings\\Group" + std::to_string(i);
        file += key + "]\n\"Path\"=\"C:\\\\Program Files\\\\Vendor\\\\Item " + std::to_string(i) +
                "\"\n\"Enabled\"=dword:00000001\n\"Template\"=hex(2):25,00,41,00,50,00,\\\n"
                "  44,00,00,00\n";
    }
    return file + kLast;
}

struct Shape
{
    const char *name;
    std::string (*make)(std::size_t);
};
const Shape kShapes[] = {{"many values", manyValues},     {"repeated section", repeatedSection},
                         {"deep keys", deepKeys},         {"long lines", longLines},
                         {"hex continued", hexContinued}, {"ordinary export", ordinaryExport}};

struct Run
{
    double nanoseconds = 0;
    double floorNanoseconds = 0;
    double readFloorNanoseconds = 0;
    // The fastest run of each, steadier on a loaded machine.
    double fastest = 0;
    double fastestFloor = 0;
    double fastestReadFloor = 0;
    long peakKibibytes = 0;
    bool found = false;
};

// The tool (or this program) run once with one argument, its standard output going to a file:
// the time, the peak memory, and what it wrote.
Run spawn(const std::string &program, const char *argument, const std::string &output,
          std::string &text)
{
    Run run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(argument), nullptr};
    const std::int64_t start = bench::nowNanoseconds();
    pid_t child = -1;
    const bool started =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started)
        return run;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.nanoseconds = double(bench::nowNanoseconds() - start);
    run.peakKibibytes = usage.ru_maxrss;
    std::ifstream in(output);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    run.found = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The line-scan floor: one pass that maps the file and counts its lines with memchr.
double lineScan(const std::string &path, std::size_t &lines)
{
    const std::int64_t start = bench::nowNanoseconds();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status = {};
    fstat(fd, &status);
    const auto size = static_cast<std::size_t>(status.st_size);
    void *mapped = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    lines = 0;
    if (mapped != MAP_FAILED) {
        const char *at = static_cast<const char *>(mapped);
        const char *end = at + size;
        while (const void *found = std::memchr(at, '\n', std::size_t(end - at))) {
            ++lines;
            at = static_cast<const char *>(found) + 1;
        }
        munmap(mapped, size);
    }
    close(fd);
    return double(bench::nowNanoseconds() - start);
}

// The floor of a reader that does not map the file (a file cut short while it is mapped would
// kill the process reading it): one pass that reads the file in pieces of 256 KiB and counts
// its lines with memchr.
double readScan(const std::string &path, std::size_t &lines)
{
    const std::int64_t start = bench::nowNanoseconds();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> buffer(256 << 10);
    lines = 0;
    for (ssize_t count; (count = read(fd, buffer.data(), buffer.size())) > 0;) {
        const char *at = buffer.data();
        const char *end = at + count;
        while (const void *found = std::memchr(at, '\n', std::size_t(end - at))) {
            ++lines;
            at = static_cast<const char *>(found) + 1;
        }
    }
    close(fd);
    return double(bench::nowNanoseconds() - start);
}

void writeHive(const std::string &hive, std::string file)
{
    {
        std::ofstream out(hive, std::ios::binary | std::ios::trunc);
        out << file;
    }
    file = std::string();
    malloc_trim(0);
    // A child started without copying this process's memory starts with this process's peak
    // resident memory as its own: the peak is brought down to what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The medians of runs of the tool over the hive file, each beside a run of the floor.
Run measure(const std::string &tool, const std::string &hive, const std::string &output,
            std::string file, int runs)
{
    writeHive(hive, std::move(file));
    bench::Samples times;
    bench::Samples floors;
    bench::Samples readFloors;
    bench::Samples peaks;
    Run result;
    result.found = true;
    for (int i = 0; i < runs; ++i) {
        std::string text;
        const Run run = spawn(tool, "locate", output, text);
        std::size_t lines = 0;
        floors.add(lineScan(hive, lines));
        // The mapping raised this process's peak, which the next child would start with.
        std::ofstream("/proc/self/clear_refs") << "5";
        std::size_t readLines = 0;
        readFloors.add(readScan(hive, readLines));
        lines = lines == readLines ? lines : 0;
        times.add(run.nanoseconds);
        peaks.add(double(run.peakKibibytes));
        result.found = result.found && run.found && lines > 0 &&
                       text.find("/srv/suite/office6") != std::string::npos;
    }
    result.nanoseconds = times.median();
    result.floorNanoseconds = floors.median();
    result.readFloorNanoseconds = readFloors.median();
    result.fastest = times.minimum();
    result.fastestFloor = floors.minimum();
    result.fastestReadFloor = readFloors.minimum();
    result.peakKibibytes = long(peaks.median());
    return result;
}

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The locator run in this process as at the module's load: prints the heap it left held.
int runHeld()
{
    buildConfigCipherKey();
    const std::size_t before = heapInUse();
    const std::u16string root = locateInstallRoot();
    const std::size_t after = heapInUse();
    std::printf("held %zd\n", static_cast<ssize_t>(after) - static_cast<ssize_t>(before));
    return root.empty() ? 1 : 0;
}

// The median of what the locator leaves held over the hive file, in bytes.
double held(const std::string &self, const std::string &output, int runs)
{
    bench::Samples samples;
    for (int i = 0; i < runs; ++i) {
        std::string text;
        spawn(self, "--held", output, text);
        samples.add(double(std::atol(text.c_str() + std::min<std::size_t>(5, text.size()))));
    }
    return samples.median();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--held") == 0)
        return runHeld();
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    if (runs <= 0) {
        std::fprintf(stderr, "usage: hivelocate_bench [RUNS]\n");
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "hivelocate-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return 1;
    const std::string directory = pattern;
    mkdir((directory + "/config").c_str(), 0700);
    mkdir((directory + "/config/photoplugin").c_str(), 0700);
    mkdir((directory + "/system").c_str(), 0700);
    setenv("XDG_CONFIG_HOME", (directory + "/config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (directory + "/system").c_str(), 1);
    const std::string hive = directory + "/config/photoplugin/HKEY_CURRENT_USER.reg";
    const std::string output = directory + "/output";
    const std::string tool = BENCH_TOOL_PATH;
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();

    const Run small = measure(tool, hive, output, kHeader + kLast, runs);
    const double smallHeld = held(self, output, runs);
    std::printf("photoplugin-tool locate over a user hive, medians of %d runs: the time beyond "
                "the same command over a hive of a few bytes (%.1f ms, %ld KiB at the peak), "
                "beside the line-scan floor (mmap and memchr over the same file, same run) and "
                "the read floor (read in pieces of 256 KiB and memchr); the memory at the peak "
                "beyond the small hive's; \"x (min)\" is the fastest run against the fastest "
                "floor. Targets: 2.5 times the line-scan floor, flat per MiB, 8 MiB\n\n",
                runs, small.nanoseconds / 1e6, small.peakKibibytes);
    std::printf("%-17s %5s %7s %8s %7s %7s %7s %7s %7s %8s %5s\n", "shape", "MiB", "ms", "ms a MiB",
                "floor", "x floor", "x (min)", "read", "x read", "peak MiB", "found");
    bool allFound = small.found;
    std::vector<std::pair<const char *, double>> kept;
    for (const Shape &shape : kShapes) {
        for (const std::size_t mebibytes : {std::size_t(8), std::size_t(16), std::size_t(60)}) {
            std::string file = shape.make(mebibytes << 20);
            const std::size_t size = file.size();
            const Run run = measure(tool, hive, output, std::move(file), runs);
            const double fileMiB = double(size) / (1 << 20);
            const double beyond = run.nanoseconds - small.nanoseconds;
            std::printf(
                "%-17s %5.1f %7.1f %8.2f %7.1f %7.2f %7.2f %7.1f %7.2f %8.2f %5s\n", shape.name,
                fileMiB, run.nanoseconds / 1e6, beyond / 1e6 / fileMiB, run.floorNanoseconds / 1e6,
                beyond / run.floorNanoseconds, (run.fastest - small.fastest) / run.fastestFloor,
                run.readFloorNanoseconds / 1e6, beyond / run.readFloorNanoseconds,
                double(run.peakKibibytes - small.peakKibibytes) / 1024, run.found ? "yes" : "NO");
            allFound = allFound && run.found;
        }
        // The largest file is still in place.
        kept.emplace_back(shape.name, held(self, output, runs) - smallHeld);
    }
    std::printf("\nheap the locator leaves held, beyond a hive of a few bytes (%.1f KiB), over "
                "the 60 MiB file (target: nothing of the file)\n\n",
                smallHeld / 1024);
    for (const auto &[name, bytes] : kept)
        std::printf("%-17s %9.1f KiB\n", name, bytes / 1024);
    std::remove(hive.c_str());
    std::remove(output.c_str());
    rmdir((directory + "/config/photoplugin").c_str());
    rmdir((directory + "/config").c_str());
    rmdir((directory + "/system").c_str());
    rmdir(directory.c_str());
    return allFound ? 0 : 1;
}
