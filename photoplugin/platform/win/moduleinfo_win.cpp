#include "platform/moduleinfo.h"

#include "platform/win/support_win.h"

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
    return utf16(buffer.data());
}

std::u16string wholeExecutablePath(std::size_t capacity)
{
    if (capacity == 0)
        return {};
    std::vector<wchar_t> buffer(capacity, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(capacity));
    if (length == 0 || length >= capacity)
        return {};
    return utf16(buffer.data(), length);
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
    return utf16(buffer.data(), length);
}

std::u16string ownLibraryDirectory()
{
    static const int anchor = 0;
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&anchor), &module))
        return {};
    // The longest path Windows names a module by, with its terminating zero.
    std::vector<wchar_t> buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(module, buffer.data(), DWORD(buffer.size()));
    if (length == 0 || length >= buffer.size())
        return {};
    std::u16string path = utf16(buffer.data(), length);
    const std::size_t separator = path.find_last_of(u"\\/");
    return separator == std::u16string::npos ? std::u16string() : path.substr(0, separator);
}

} // namespace platform::native
