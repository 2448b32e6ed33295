/*
 * Implements the unload host's system calls with the dynamic loader and the kernel's memory map.
 * For a reload elsewhere, rangesOf must run before the unload, while the mappings are still
 * listed, and reserve after it.
 */
#include "unloadhost_system.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <fstream>

namespace unloadhost {

void *loadModule(const char *path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

bool unloadModule(void *module)
{
    return dlclose(module) == 0;
}

void *moduleSymbol(void *module, const char *name)
{
    return dlsym(module, name);
}

std::string lastError()
{
    // dlerror returns null when no error is pending and clears the one it reports, so a second
    // call gives an empty string.
    const char *error = dlerror();
    return error ? error : "";
}

std::string fileHolding(const void *address)
{
    Dl_info info{};
    return dladdr(address, &info) && info.dli_fname ? info.dli_fname : "";
}

std::vector<AddressRange> rangesOf(void *, const char *path)
{
    std::ifstream maps("/proc/self/maps");
    std::vector<AddressRange> ranges;
    for (std::string line; std::getline(maps, line);) {
        // A mapping's line ends with its file's path. Shorter lines are skipped first, since the
        // subtraction would wrap.
        if (line.size() < std::strlen(path) ||
            line.compare(line.size() - std::strlen(path), std::string::npos, path) != 0)
            continue;
        unsigned long start = 0;
        unsigned long end = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx", &start, &end) == 2)
            ranges.push_back({start, end});
    }
    return ranges;
}

bool reserve(const std::vector<AddressRange> &ranges)
{
    // Only the module's own ranges: a library it loaded may lie in a gap between them.
    bool reserved = !ranges.empty();
    // MAP_FIXED_NOREPLACE fails on an occupied range instead of replacing it; the first failure
    // stops further mapping.
    for (const AddressRange &range : ranges)
        reserved = reserved &&
                   mmap(reinterpret_cast<void *>(range.start), range.end - range.start, PROT_NONE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0) != MAP_FAILED;
    return reserved;
}

} // namespace unloadhost
