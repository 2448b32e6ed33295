#include "platform/dynamiclibrary.h"

#include "formats/utf.h"

#include <dlfcn.h>

namespace platform::native {

LibraryHandle loadLibrary(const std::u16string &path)
{
    if (path.empty())
        return nullptr;
    return dlopen(utf16ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL);
}

LibraryHandle loadPermanentLibrary(const std::u16string &path)
{
    if (path.empty())
        return nullptr;
    return dlopen(utf16ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

LibraryEntry libraryEntry(LibraryHandle library, const char *name)
{
    if (!library)
        return nullptr;
    return reinterpret_cast<LibraryEntry>(dlsym(library, name));
}

void freeLibrary(LibraryHandle library)
{
    if (library)
        dlclose(library);
}

} // namespace platform::native
