#pragma once

#include <string>

// Calling convention of the functions that system libraries export (stdcall on 32-bit Windows).
#if defined(_WIN32)
#define PHOTOPLUGIN_SYSTEM_API __stdcall
#else
#define PHOTOPLUGIN_SYSTEM_API
#endif

namespace platform {

// A loaded dynamic library; null stands for none.
using LibraryHandle = void *;

// An entry point of a loaded library, to be converted to its real function type; null for none.
using LibraryEntry = void (*)();

// How the file names of dynamic libraries end on this system.
#ifdef _WIN32
constexpr char16_t kLibrarySuffix[] = u".dll";
#else
constexpr char16_t kLibrarySuffix[] = u".so";
#endif

} // namespace platform

namespace platform::native {

// Loads the dynamic library at path and returns its handle, or null when it cannot be loaded.
// Windows: LoadLibraryW. Linux: dlopen of the UTF-8 path, binding every symbol at once and
// keeping them out of the global namespace; a path with a slash that names something other than
// a regular file (a FIFO, which dlopen would wait on, a device, a directory) is not opened. Each
// successful load must be matched by one freeLibrary.
LibraryHandle loadLibrary(const std::u16string &path);

// Loads the dynamic library at path for the rest of the process: no later free, by this module
// or anyone else, unloads it. Returns its handle, or null when it cannot be loaded.
// Windows: LoadLibraryExW with LOAD_WITH_ALTERED_SEARCH_PATH (its own dependencies are looked
// for beside it first), then GetModuleHandleExW with GET_MODULE_HANDLE_EX_FLAG_PIN.
// Linux: dlopen of the UTF-8 path as loadLibrary does, with RTLD_NODELETE.
LibraryHandle loadPermanentLibrary(const std::u16string &path);

// Why the last loadLibrary of this thread gave null, in one line of UTF-8; empty when it did not
// fail or the system gave no reason. Windows: the system's text for GetLastError's code. Linux:
// dlerror's text, or "not a regular file".
std::string libraryLoadError();

// The exported function called name in library, or null when library is null or exports no such
// name. Windows: GetProcAddress. Linux: dlsym.
LibraryEntry libraryEntry(LibraryHandle library, const char *name);

// Releases one load of library; does nothing when library is null. Windows: FreeLibrary.
// Linux: dlclose.
void freeLibrary(LibraryHandle library);

} // namespace platform::native
