/*
 * Reads the exported names straight from the loaded module's image in memory, demangles them and
 * gives them in the form the Linux side uses. The tables hold offsets from the module's base, so
 * each one is added to base before use.
 */
#include "exports.h"

#include <windows.h>

#include <cxxabi.h>

#include <cstdlib>

namespace {

// A name that isn't mangled, such as EntryPoint, makes the demangler report a status other than 0
// and is returned as it stands.
std::string demangled(const char *name)
{
    int status = 0;
    char *text = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || !text)
        return name;
    std::string result(text);
    // The demangler allocates the text with malloc, so it is released with free once copied.
    std::free(text);
    return result;
}

} // namespace

std::set<Symbol> exportedSymbols()
{
    // The test program links the module, so it is loaded; its export directory is in memory.
    const auto *base =
        reinterpret_cast<const unsigned char *>(GetModuleHandleW(L"photoplugin.dll"));
    std::set<Symbol> symbols;
    if (!base)
        return symbols;
    const auto *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto *nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &entry =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (entry.Size == 0)
        return symbols;
    const auto *exports =
        reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + entry.VirtualAddress);
    // This is an array of offsets to the names; an export that has only an ordinal has no entry in
    // it.
    const auto *names = reinterpret_cast<const DWORD *>(base + exports->AddressOfNames);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        symbols.insert({'T', demangled(reinterpret_cast<const char *>(base + names[i]))});
    return symbols;
}

const std::set<std::string> &entryPointNames()
{
    static const std::set<std::string> names = {"EntryPoint", "EntryPointW"};
    return names;
}
