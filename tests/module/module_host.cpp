// A small host for the module tests: loads the module with dlopen and calls EntryPoint once.
//   module_host MODULE [--drop-clock-capability] COMMAND-LINE
// COMMAND-LINE is UTF-8. With --drop-clock-capability the host first removes CAP_SYS_TIME from
// its permitted and effective sets and stops unless it is gone, so the module cannot set the
// clock. Exits with 100 + EntryPoint's result when it returns; in the clock mode the module ends
// the process with its own status.
#include "formats/utf.h"
#include "support/clockcapability.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char **argv)
{
    int next = 1;
    if (argc < 3)
        return 2;
    const char *module = argv[next++];
    if (std::strcmp(argv[next], "--drop-clock-capability") == 0) {
        ++next;
        if (!testsupport::dropClockCapability()) {
            std::fprintf(stderr, "module_host: CAP_SYS_TIME is still held\n");
            std::abort();
        }
    }
    if (next != argc - 1)
        return 2;
    const std::u16string commandLine = formats::utf8ToUtf16(argv[next]);

    void *handle = dlopen(module, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "module_host: %s\n", dlerror());
        return 3;
    }
    using EntryPointFunction = int (*)(void *, void *, const char16_t *, int);
    const auto entryPoint = reinterpret_cast<EntryPointFunction>(dlsym(handle, "EntryPoint"));
    if (!entryPoint)
        return 4;
    return 100 + entryPoint(nullptr, handle, commandLine.c_str(), 1);
}
