/*
 * Forwards library loading, symbol lookup and error text straight to the dl functions.
 */
#include "library.h"

#include <dlfcn.h>

void *loadLibrary(const char *path)
{
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

void *librarySymbol(void *library, const char *name)
{
    return dlsym(library, name);
}

const char *libraryError()
{
    return dlerror();
}
