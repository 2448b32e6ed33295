#pragma once

// Loading a library at run time, as the host does it on each system (dlopen, LoadLibraryW).

// The loaded library at path, or null (libraryError() then says why).
void *loadLibrary(const char *path);

// The address of the named entry of a loaded library, or null.
void *librarySymbol(void *library, const char *name);

// Why the last load failed, as one line.
const char *libraryError();
