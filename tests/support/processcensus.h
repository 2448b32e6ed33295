#pragma once

#if defined(_WIN32)

#include <windows.h>

namespace testsupport {

// Windows keeps no zombies: an ended child leaves nothing behind once the handles to it are
// closed, and those show in openDescriptors().
inline int childProcesses(char = 0)
{
    return 0;
}

// Open handles of this process (GetProcessHandleCount).
inline int openDescriptors()
{
    DWORD count = 0;
    return GetProcessHandleCount(GetCurrentProcess(), &count) ? int(count) : -1;
}

} // namespace testsupport

#else

#include <dirent.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// Child processes of this process in the given state ('Z' for zombies), or in any state for 0.
inline int childProcesses(char state = 0)
{
    int children = 0;
    DIR *proc = opendir("/proc");
    if (!proc)
        return -1;
    while (const dirent *entry = readdir(proc)) {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text;
        if (!std::getline(stat, text))
            continue;
        // The command name in parentheses may hold anything; the fields follow the last ")".
        std::istringstream fields(text.substr(text.rfind(')') + 2));
        char processState = 0;
        int parent = 0;
        fields >> processState >> parent;
        children += parent == getpid() && (state == 0 || processState == state);
    }
    closedir(proc);
    return children;
}

// Open descriptors of this process.
inline int openDescriptors()
{
    int count = 0;
    DIR *descriptors = opendir("/proc/self/fd");
    if (!descriptors)
        return -1;
    while (readdir(descriptors))
        ++count;
    closedir(descriptors);
    return count;
}

} // namespace testsupport

#endif
