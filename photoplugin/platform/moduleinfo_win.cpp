/*
 * Asks Windows for its paths through a zero-filled buffer of the caller's capacity and returns the
 * text up to the first zero.
 */
#include "platform/moduleinfo.h"

#include <windows.h>

#include <vector>

namespace platform::native {

std::u16string executablePath(std::size_t capacity)
{
    if (capacity == 0)
        return {};
    std::vector<wchar_t> buffer(capacity, L'\0');
    if (GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(capacity)) == 0)
        return {};
    // A path that fills the buffer is cut here, so the conversion below finds a terminator.
    buffer.back() = L'\0';
    return reinterpret_cast<const char16_t *>(buffer.data());
}

std::u16string systemDirectory(std::size_t capacity)
{
    if (capacity == 0)
        return {};
    std::vector<wchar_t> buffer(capacity, L'\0');
    // The result is not checked: a buffer left untouched is still all zeros and reads as empty.
    GetSystemDirectoryW(buffer.data(), static_cast<UINT>(capacity));
    buffer.back() = L'\0';
    return reinterpret_cast<const char16_t *>(buffer.data());
}

} // namespace platform::native
