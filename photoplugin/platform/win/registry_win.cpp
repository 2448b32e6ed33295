/*
 * Opens, reads and closes registry keys, whose handles travel as integers that toHkey turns back
 * into an HKEY. A key from either open call goes to queryRegistryValue and finally to
 * closeRegistryKey. The registry calls return their status directly, so GetLastError is not asked.
 */
#include "platform/registry.h"

#include "platform/win/support_win.h"

#include <windows.h>

namespace platform::native {

namespace {

HKEY toHkey(RegistryHandle handle)
{
    return reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(handle));
}

} // namespace

formats::Win32Error openRegistryKey(RegistryHandle root, const std::u16string &subKey,
                                    std::uint32_t access, RegistryHandle &key)
{
    HKEY opened = nullptr;
    const LONG status = RegOpenKeyExW(toHkey(root), wide(subKey), 0, access, &opened);
    if (status == ERROR_SUCCESS)
        key = static_cast<RegistryHandle>(reinterpret_cast<std::uintptr_t>(opened));
    return static_cast<formats::Win32Error>(status);
}

formats::Win32Error queryRegistryValue(RegistryHandle key, const std::u16string &valueName,
                                       void *data, std::uint32_t &size, std::uint32_t &type)
{
    DWORD valueType = 0;
    // size goes in as the buffer's capacity in bytes and comes out as the value's size.
    DWORD valueSize = size;
    const LONG status = RegQueryValueExW(toHkey(key), wide(valueName), nullptr, &valueType,
                                         static_cast<BYTE *>(data), &valueSize);
    // ERROR_MORE_DATA also reports type and size: a caller offering 4 bytes for a 10-byte value
    // learns that it needs 10.
    if (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        type = valueType;
        size = valueSize;
    }
    return static_cast<formats::Win32Error>(status);
}

formats::Win32Error closeRegistryKey(RegistryHandle key)
{
    return static_cast<formats::Win32Error>(RegCloseKey(toHkey(key)));
}

// RegOpenCurrentUser follows the user the thread impersonates, whereas HKEY_CURRENT_USER is cached
// for the process.
formats::Win32Error openCurrentUserRegistry(std::uint32_t access, RegistryHandle &key)
{
    HKEY opened = nullptr;
    const LONG status = RegOpenCurrentUser(access, &opened);
    if (status == ERROR_SUCCESS)
        key = static_cast<RegistryHandle>(reinterpret_cast<std::uintptr_t>(opened));
    return static_cast<formats::Win32Error>(status);
}

} // namespace platform::native
