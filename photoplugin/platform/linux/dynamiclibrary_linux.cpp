#include "platform/dynamiclibrary.h"

#include "formats/utf.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdio>

namespace platform::native {

namespace {

// Of trivial type: a thread-local with a destructor would keep the module from being unloaded.
thread_local char t_loadError[512];

void setLoadError(const char *reason)
{
    std::snprintf(t_loadError, sizeof t_loadError, "%s", reason ? reason : "");
}

} // namespace

LibraryHandle loadLibrary(const std::u16string &path)
{
    setLoadError(nullptr);
    if (path.empty())
        return nullptr;
    const std::string file = formats::utf16ToUtf8(path);
    // A name without a slash is searched for; a path is checked first, as dlopen opens it
    // blocking.
    struct stat status;
    if (file.find('/') != std::string::npos && stat(file.c_str(), &status) == 0 &&
        !S_ISREG(status.st_mode)) {
        setLoadError("not a regular file");
        return nullptr;
    }
    LibraryHandle library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        setLoadError(dlerror());
    return library;
}

std::string libraryLoadError()
{
    return t_loadError;
}

LibraryHandle loadPermanentLibrary(const std::u16string &path)
{
    if (path.empty())
        return nullptr;
    return dlopen(formats::utf16ToUtf8(path).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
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
