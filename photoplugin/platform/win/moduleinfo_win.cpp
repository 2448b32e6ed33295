#include "platform/moduleinfo.h"

#include <windows.h>

#include <vector>

namespace platform::native {

std::u16string executablePath(std::size_t capacity)
{
    if (capacity == 0)
        return {};
    std::vector<wchar_t> buffer(capacity, L'\0');
    // A path longer than the buffer fills it, with or without a terminating zero depending on the
    // Windows version; the last unit is always cut.
    if (GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(capacity)) == 0)
        return {};
    buffer.back() = L'\0';
    return reinterpret_cast<const char16_t *>(buffer.data());
}

std::u16string wholeExecutablePath(std::size_t capacity)
{
    if (capacity == 0)
        return {};
    std::vector<wchar_t> buffer(capacity, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(capacity));
    if (length == 0 || length >= capacity)
        return {};
    return std::u16string(reinterpret_cast<const char16_t *>(buffer.data()), length);
}

std::u16string systemDirectory(std::size_t capacity)
{
    if (capacity == 0)
        return {};
    std::vector<wchar_t> buffer(capacity, L'\0');
    // The answer is the length without the zero, or the size needed when the buffer is too small
    // (which it then leaves untouched), or 0 on failure.
    const UINT length = GetSystemDirectoryW(buffer.data(), static_cast<UINT>(capacity));
    if (length == 0 || length >= capacity)
        return {};
    return std::u16string(reinterpret_cast<const char16_t *>(buffer.data()), length);
}

} // namespace platform::native
