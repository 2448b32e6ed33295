/*
 * Implements the unload host's system calls with the Windows loader, converting between UTF-8 and
 * the API's wide strings. rangesOf reads the headers of the mapped image, so it must run before
 * the unload, and reserve after it.
 */
#include "unloadhost_system.h"

#include <windows.h>

#include <vector>

namespace unloadhost {

namespace {

std::wstring wide(const char *text)
{
    // Length -1 makes the count include the closing NUL: "abc" gives 4, and the resize below cuts
    // it to 3. A failed conversion gives 0, and the one-character buffer ends as an empty string.
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(size > 0 ? size_t(size) : 1u, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), size);
    result.resize(result.size() - 1);
    return result;
}

std::string utf8(const wchar_t *text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size_t(size) : 1u, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
    result.resize(result.size() - 1);
    return result;
}

} // namespace

void *loadModule(const char *path)
{
    return LoadLibraryW(wide(path).c_str());
}

bool unloadModule(void *module)
{
    return FreeLibrary(static_cast<HMODULE>(module)) != FALSE;
}

void *moduleSymbol(void *module, const char *name)
{
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(module), name));
}

std::string lastError()
{
    return "error " + std::to_string(GetLastError());
}

std::string fileHolding(const void *address)
{
    HMODULE module = nullptr;
    // The flags make the second argument an address rather than a name and leave the reference
    // count alone, so this lookup cannot keep the module loaded past its FreeLibrary.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return {};
    std::vector<wchar_t> path(32768);
    if (GetModuleFileNameW(module, path.data(), DWORD(path.size())) == 0)
        return {};
    return utf8(path.data());
}

std::vector<AddressRange> rangesOf(void *module, const char *)
{
    // The image from its base for the size its headers give.
    const auto base = static_cast<const unsigned char *>(module);
    const auto dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(base);
    const auto nt = reinterpret_cast<const IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const auto start = reinterpret_cast<std::uintptr_t>(base);
    // One range covers the whole image: base 0x10000000 with size 0x5000 ends, exclusively, at
    // 0x10005000.
    return {{start, start + nt->OptionalHeader.SizeOfImage}};
}

bool reserve(const std::vector<AddressRange> &ranges)
{
    bool reserved = !ranges.empty();
    // VirtualAlloc returns null when the range is taken, which fails the comparison. MEM_RESERVE
    // holds the addresses without committing memory.
    for (const AddressRange &range : ranges)
        reserved = reserved && VirtualAlloc(reinterpret_cast<void *>(range.start),
                                            range.end - range.start, MEM_RESERVE,
                                            PAGE_NOACCESS) == reinterpret_cast<void *>(range.start);
    return reserved;
}

} // namespace unloadhost
