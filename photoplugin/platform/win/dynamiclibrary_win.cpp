#include "platform/dynamiclibrary.h"

#include <windows.h>

namespace platform::native {

LibraryHandle loadLibrary(const std::u16string &path)
{
    return LoadLibraryW(reinterpret_cast<LPCWSTR>(path.c_str()));
}

LibraryEntry libraryEntry(LibraryHandle library, const char *name)
{
    if (!library)
        return nullptr;
    return reinterpret_cast<LibraryEntry>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void freeLibrary(LibraryHandle library)
{
    if (library)
        FreeLibrary(static_cast<HMODULE>(library));
}

} // namespace platform::native
