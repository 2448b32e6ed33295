// Started by the process tests: records its arguments, working directory and open descriptors,
// whether it holds the announced inheritable descriptor, the signals it ignores or blocks,
// whether it leads a session of its own and its parent, in the file named by PROBE_RECORD, one
// item a line (see process_support.h).
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Whether the descriptor named by PROBE_INHERITABLE is open on the file PROBE_INHERITABLE_PATH.
bool holdsAnnouncedDescriptor()
{
    const char *number = std::getenv("PROBE_INHERITABLE");
    const char *path = std::getenv("PROBE_INHERITABLE_PATH");
    struct stat held = {};
    struct stat named = {};
    return number && path && fstat(std::atoi(number), &held) == 0 && stat(path, &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

int main(int argc, char **argv)
{
    const char *record = std::getenv("PROBE_RECORD");
    if (!record)
        return 2;
    const bool inherited = holdsAnnouncedDescriptor();
    const std::string temporary = std::string(record) + ".part";
    FILE *out = std::fopen(temporary.c_str(), "w");
    if (!out)
        return 3;
    for (int i = 0; i < argc; ++i)
        std::fprintf(out, "arg=%s\n", argv[i]);
    char directory[4096];
    if (getcwd(directory, sizeof directory))
        std::fprintf(out, "cwd=%s\n", directory);
    std::fprintf(out, "inherited=%d\n", inherited ? 1 : 0);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action = {};
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN)
            std::fprintf(out, "ignored=%d\n", signal);
        if (sigismember(&blocked, signal) == 1)
            std::fprintf(out, "blocked=%d\n", signal);
    }
    std::fprintf(out, "session=%d\n", getsid(0) == getpid() ? 1 : 0);
    std::fprintf(out, "parent=%ld\n", long(getppid()));
    if (DIR *fds = opendir("/proc/self/fd")) {
        const int own = dirfd(fds);
        while (const dirent *entry = readdir(fds)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && std::atoi(name.c_str()) != own &&
                std::atoi(name.c_str()) != fileno(out))
                std::fprintf(out, "fd=%s\n", name.c_str());
        }
        closedir(fds);
    }
    std::fclose(out);
    std::rename(temporary.c_str(), record); // the test waits for the finished record
    return 0;
}
