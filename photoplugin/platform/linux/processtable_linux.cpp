// Processes on Linux: the process table is /proc, a process handle holds the process's /proc
// directory open (so it stays bound to that process), and a process's session is its login
// session.
#include "platform/processtable.h"

#include "formats/utf.h"
#include "platform/linux/handletable_linux.h"
#include "platform/linux/procfs_linux.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform::native {

namespace {

using handletable::Kind;

struct ProcessObject : handletable::Object
{
    explicit ProcessObject(int descriptor) : directory(descriptor) {}
    ~ProcessObject() override { close(directory); }
    ProcessObject(const ProcessObject &) = delete;
    ProcessObject &operator=(const ProcessObject &) = delete;
    int directory;
};

bool toPid(std::uint32_t processId, pid_t &pid)
{
    if (processId == 0 || processId > static_cast<std::uint32_t>(INT_MAX))
        return false;
    pid = static_cast<pid_t>(processId);
    return true;
}

// The command name of the process whose /proc entry is pidText, relative to the open /proc
// directory proc. Anyone may read it, of every process, so a process's name does not depend on
// who asks; and it is the name a program gives itself, as wine names each Windows program it
// runs (whose executable is wine's loader). One open and one read: the kernel gives the whole
// name, at most 15 bytes and a line feed, at once.
bool commandName(int proc, const char *pidText, std::string &name)
{
    char path[32];
    const int stem = std::snprintf(path, sizeof path, "%s/comm", pidText);
    if (stem <= 0 || std::size_t(stem) >= sizeof path)
        return false;
    const int file = openat(proc, path, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    char text[64];
    ssize_t length;
    do
        length = read(file, text, sizeof text);
    while (length < 0 && errno == EINTR);
    close(file);
    if (length <= 0)
        return false;
    if (text[length - 1] == '\n')
        --length;
    name.assign(text, std::size_t(length));
    return !name.empty();
}

} // namespace

formats::Win32Error processUser(Handle process, uid_t &user)
{
    const auto found = std::static_pointer_cast<const ProcessObject>(
        handletable::find(static_cast<std::uintptr_t>(process), Kind::Process));
    if (!found)
        return formats::kErrorInvalidHandle;
    std::string status;
    unsigned long effective = 0;
    if (!procfs::readFileAt(found->directory, "status", status) ||
        !procfs::statusField(status, "Uid", 1, effective))
        return formats::kErrorAccessDenied;
    user = static_cast<uid_t>(effective);
    return formats::kErrorSuccess;
}

std::uint32_t currentProcessId()
{
    return static_cast<std::uint32_t>(getpid());
}

formats::Win32Error processSessionId(std::uint32_t processId, std::uint32_t &sessionId)
{
    pid_t pid = 0;
    if (!toPid(processId, pid))
        return formats::kErrorInvalidParameter;
    const int directory = procfs::openProcessDirectory(pid);
    if (directory < 0)
        return errno == ESRCH ? formats::kErrorInvalidParameter : formats::kErrorAccessDenied;
    std::string text;
    std::uint32_t session = kNoSession; // also where the kernel keeps no login sessions
    if (procfs::readFileAt(directory, "sessionid", text)) {
        char *end = nullptr;
        errno = 0;
        const unsigned long long number = std::strtoull(text.c_str(), &end, 10);
        if (end != text.c_str() && !errno && number <= kNoSession)
            session = static_cast<std::uint32_t>(number);
    }
    close(directory);
    sessionId = session;
    return formats::kErrorSuccess;
}

formats::Win32Error listProcesses(std::vector<ProcessEntry> &processes)
{
    const int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *listing = proc < 0 ? nullptr : fdopendir(dup(proc));
    if (!listing) {
        if (proc >= 0)
            close(proc);
        return formats::kErrorAccessDenied;
    }
    std::vector<ProcessEntry> found;
    std::string exe;
    while (const dirent *entry = readdir(listing)) {
        const char *name = entry->d_name;
        if (!*name || !std::all_of(name, name + std::char_traits<char>::length(name),
                                   [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const unsigned long pid = std::strtoul(name, nullptr, 10);
        if (pid == 0 || pid > UINT32_MAX || !commandName(proc, name, exe))
            continue; // gone meanwhile
        found.push_back({static_cast<std::uint32_t>(pid), formats::utf8ToUtf16(exe)});
    }
    closedir(listing);
    close(proc);
    // /proc lists processes by ascending id already; sort only should it not.
    const auto byId = [](const ProcessEntry &a, const ProcessEntry &b) {
        return a.processId < b.processId;
    };
    if (!std::is_sorted(found.begin(), found.end(), byId))
        std::sort(found.begin(), found.end(), byId);
    processes = std::move(found);
    return formats::kErrorSuccess;
}

formats::Win32Error openProcess(std::uint32_t processId, std::uint32_t, bool, Handle &process)
{
    pid_t pid = 0;
    if (!toPid(processId, pid))
        return formats::kErrorInvalidParameter;
    const int directory = procfs::openProcessDirectory(pid);
    if (directory < 0)
        return errno == ESRCH ? formats::kErrorInvalidParameter : formats::kErrorAccessDenied;
    // Reading a process's environment takes the right to read the process itself.
    const int probe = openat(directory, "environ", O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
        const int error = errno;
        close(directory);
        return error == ENOENT || error == ESRCH ? formats::kErrorInvalidParameter
                                                 : formats::kErrorAccessDenied;
    }
    close(probe);
    process = static_cast<Handle>(
        handletable::add(Kind::Process, std::make_shared<ProcessObject>(directory)));
    return formats::kErrorSuccess;
}

} // namespace platform::native
