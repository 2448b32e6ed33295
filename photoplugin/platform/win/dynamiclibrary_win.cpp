#include "platform/dynamiclibrary.h"

#include <windows.h>

namespace platform::native {

LibraryHandle loadLibrary(const std::u16string &path)
{
    return LoadLibraryW(reinterpret_cast<LPCWSTR>(path.c_str()));
}

LibraryHandle loadPermanentLibrary(const std::u16string &path)
{
    const auto name = reinterpret_cast<LPCWSTR>(path.c_str());
    HMODULE library = LoadLibraryExW(name, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library)
        return nullptr;
    HMODULE pinned = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &pinned)) {
        FreeLibrary(library);
        return nullptr;
    }
    return library;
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
