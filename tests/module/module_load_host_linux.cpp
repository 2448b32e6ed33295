// A host that only loads and unloads the module, as an application of the suite does when it
// loads the module and never calls it:
//   module_load_host MODULE
// Prints whether the platform's version library (which the module's start-up loads for the
// product configuration) is mapped while the module is loaded and after it was unloaded. Exits
// with 0, 3 when the module cannot be loaded, 4 when it cannot be unloaded.
#include <dlfcn.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool versionLibraryMapped()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.size() >= 11 && line.compare(line.size() - 11, 11, "/version.so") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    void *module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "module_load_host: %s\n", dlerror());
        return 3;
    }
    std::printf("loaded: version library %s\n", versionLibraryMapped() ? "mapped" : "not mapped");
    if (dlclose(module) != 0) {
        std::fprintf(stderr, "module_load_host: %s\n", dlerror());
        return 4;
    }
    std::printf("unloaded: version library %s\n", versionLibraryMapped() ? "mapped" : "not mapped");
    return 0;
}
