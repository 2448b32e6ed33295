// A host that only loads and unloads the module, as an application of the suite does when it
// loads the module and never calls it:
//   module_load_host MODULE
// The module's folder is searched for the libraries it needs (Qt's), as when it lies beside its
// host. Prints whether the module is mapped after loading and after unloading. Exits with 0, 3
// when the module cannot be loaded, 4 when it cannot be unloaded.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>

namespace {

bool moduleMapped()
{
    return GetModuleHandleW(L"photoplugin.dll") != nullptr;
}

} // namespace

int main()
{
    int count = 0;
    LPWSTR *arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count != 2)
        return 2;
    const HMODULE module = LoadLibraryExW(arguments[1], nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    LocalFree(arguments);
    if (!module) {
        std::fprintf(stderr, "module_load_host: error %lu\n", GetLastError());
        return 3;
    }
    std::printf("loaded: module %s\n", moduleMapped() ? "mapped" : "not mapped");
    if (!FreeLibrary(module))
        return 4;
    std::printf("unloaded: module %s\n", moduleMapped() ? "mapped" : "not mapped");
    return 0;
}
