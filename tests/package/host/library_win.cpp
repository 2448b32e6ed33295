#include "library.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string g_error;

} // namespace

// path is a file name in the host's own folder, where LoadLibraryW looks first.
void *loadLibrary(const char *path)
{
    const std::string name(path);
    HMODULE library = LoadLibraryW(std::wstring(name.begin(), name.end()).c_str());
    if (!library)
        g_error = "cannot load " + name + ": error " + std::to_string(GetLastError());
    return library;
}

void *librarySymbol(void *library, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

const char *libraryError()
{
    return g_error.c_str();
}
