// photoplugin-tool locate over a large user hive of each costly shape (keys 200 levels deep with
// short names, many tiny values, two long lines) and an ordinary export, from 4 to 64 MiB: the
// time of the whole command (a fresh process each run), the time per MiB, and the memory the
// process held at its peak, each beyond what the same command takes over a hive of a few bytes. The
// value the locator needs is the file's last line. Targets at 64 MiB: under 0.5 s and within 1.5
// times the file's size; the time per MiB flat.
//
//   hivelocate_bench [RUNS]     RUNS of each size and shape (default 5)
#include "benchtiming.h"

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

const std::string kHeader = "Windows Registry Editor Version 5.00\n\n";
const std::string kLast = "[HKEY_CURRENT_USER\\Software\\Torvanel\\Office\\6.0\\Common]\n"
                          "\"InstallRoot\"=\"/srv/suite\"\n";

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

std::string tinyValues(std::size_t bytes)
{
    std::string file = kHeader;
    for (int i = 0; file.size() < bytes; ++i) {
        file += "[HKEY_CURRENT_USER\\Software\\V" + std::to_string(i) + "]\n";
        for (int v = 0; v < 100; ++v)
            file += "\"" + std::to_string(v) + "\"=\"\"\n";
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
const Shape kShapes[] = {{"deep keys", deepKeys},
                         {"tiny values", tinyValues},
                         {"long lines", longLines},
                         {"ordinary export", ordinaryExport}};

struct Run
{
    double nanoseconds = 0;
    long peakKibibytes = 0;
    bool found = false;
};

// One run of the tool; its standard output goes to a file, looked at for the root.
Run locate(const std::string &tool, const std::string &output)
{
    Run run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char *argv[] = {const_cast<char *>(tool.c_str()), const_cast<char *>("locate"), nullptr};
    const std::int64_t start = bench::nowNanoseconds();
    pid_t child = -1;
    if (posix_spawn(&child, tool.c_str(), &actions, nullptr, argv, environ) != 0)
        return run;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.nanoseconds = double(bench::nowNanoseconds() - start);
    posix_spawn_file_actions_destroy(&actions);
    run.peakKibibytes = usage.ru_maxrss;
    std::ifstream in(output);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    run.found = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                text.find("/srv/suite/office6") != std::string::npos;
    return run;
}

// The median of runs of the tool over the hive file (written, then freed).
Run measure(const std::string &tool, const std::string &hive, const std::string &output,
            std::string file, int runs)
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
    bench::Samples times;
    bench::Samples peaks;
    Run result;
    result.found = true;
    for (int i = 0; i < runs; ++i) {
        const Run run = locate(tool, output);
        times.add(run.nanoseconds);
        peaks.add(double(run.peakKibibytes));
        result.found = result.found && run.found;
    }
    result.nanoseconds = times.median();
    result.peakKibibytes = long(peaks.median());
    return result;
}

} // namespace

int main(int argc, char **argv)
{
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

    const Run small = measure(tool, hive, output, kHeader + kLast, runs);
    std::printf("photoplugin-tool locate over a user hive, median of %d runs; the time a MiB and "
                "the memory at the peak beyond those of a hive of a few bytes (%ld KiB, %.1f ms), "
                "the memory in times the file\n\n",
                runs, small.peakKibibytes, small.nanoseconds / 1e6);
    std::printf("%-16s %8s %10s %10s %10s %8s\n", "shape", "MiB", "ms", "ms a MiB", "memory",
                "found");
    bool allFound = small.found;
    for (const Shape &shape : kShapes) {
        for (const std::size_t mebibytes : {4, 16, 64}) {
            // The largest size is just under the largest hive the backend reads.
            std::string file = shape.make((mebibytes << 20) - 8192);
            const std::size_t size = file.size();
            const Run run = measure(tool, hive, output, std::move(file), runs);
            const double fileMiB = double(size) / (1 << 20);
            std::printf("%-16s %8.1f %10.1f %10.2f %10.2f %8s\n", shape.name, fileMiB,
                        run.nanoseconds / 1e6,
                        (run.nanoseconds - small.nanoseconds) / 1e6 / fileMiB,
                        double(run.peakKibibytes - small.peakKibibytes) * 1024 / double(size),
                        run.found ? "yes" : "NO");
            allFound = allFound && run.found;
        }
    }
    std::remove(hive.c_str());
    std::remove(output.c_str());
    rmdir((directory + "/config/photoplugin").c_str());
    rmdir((directory + "/config").c_str());
    rmdir((directory + "/system").c_str());
    rmdir(directory.c_str());
    return allFound ? 0 : 1;
}
