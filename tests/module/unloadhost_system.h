#pragma once

// What the unload host asks of the system: loading and unloading a module by path, finding its
// symbols and the file that holds an address, and keeping its old addresses taken.

#include <cstdint>
#include <string>
#include <vector>

// The calling convention of a member function exported by the module (thiscall on 32-bit
// Windows), for calling its exported constructors through a plain function pointer.
#if defined(_WIN32) && defined(__i386__)
#define UNLOAD_HOST_MEMBER_CALL __attribute__((thiscall))
#else
#define UNLOAD_HOST_MEMBER_CALL
#endif

namespace unloadhost {

// Null when the module cannot be loaded; lastError() then says why.
void *loadModule(const char *path);
bool unloadModule(void *module);
void *moduleSymbol(void *module, const char *name);
std::string lastError();

// The path of the loaded binary that holds address, empty when none does.
std::string fileHolding(const void *address);

struct AddressRange
{
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool operator==(const AddressRange &other) const
    {
        return start == other.start && end == other.end;
    }
};

// The address ranges the loaded module at path (handle module) lies in, first address first.
std::vector<AddressRange> rangesOf(void *module, const char *path);
// Takes the ranges so nothing can be mapped there; false when one of them is in use.
bool reserve(const std::vector<AddressRange> &ranges);

} // namespace unloadhost
