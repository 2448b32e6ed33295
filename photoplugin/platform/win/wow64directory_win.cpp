/*
 * Reads the WOW64 system directory into a buffer of capacity units and reports failure through
 * error.
 */
#include "platform/wow64directory.h"

#include "platform/win/support_win.h"

#include <windows.h>

#include <vector>

namespace platform::native {

std::u16string systemWow64Directory(std::size_t capacity, std::uint32_t &error)
{
    error = 0;
    if (capacity == 0) {
        error = formats::kErrorInsufficientBuffer;
        return {};
    }
    std::vector<wchar_t> buffer(capacity, L'\0');
    const UINT length = GetSystemWow64DirectoryW(buffer.data(), static_cast<UINT>(capacity));
    if (length == 0) {
        error = GetLastError();
        return {};
    }
    // When the path does not fit, length is the size needed, zero included: a 19-unit path needs
    // capacity 20.
    if (length >= capacity) {
        error = formats::kErrorInsufficientBuffer;
        return {};
    }
    return utf16(buffer.data(), length);
}

} // namespace platform::native
