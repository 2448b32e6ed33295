#include "platform/cmdline.h"

#include <windows.h>

#include <shellapi.h>

namespace platform::native {

std::vector<std::u16string> splitCommandLine(std::u16string_view text)
{
    const std::u16string copy(text);
    int count = 0;
    LPWSTR *array = CommandLineToArgvW(reinterpret_cast<LPCWSTR>(copy.c_str()), &count);
    std::vector<std::u16string> arguments;
    if (!array)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments.emplace_back(reinterpret_cast<const char16_t *>(array[i]));
    LocalFree(array);
    return arguments;
}

} // namespace platform::native
