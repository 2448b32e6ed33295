/*
 * Splits a command line into arguments with CommandLineToArgvW; a failed split gives an empty
 * list.
 */
#include "platform/cmdline.h"

#include "platform/win/support_win.h"

#include <windows.h>

#include <shellapi.h>

namespace platform::native {

std::vector<std::u16string> splitCommandLine(std::u16string_view text)
{
    const std::u16string copy(text);
    int count = 0;
    LPWSTR *array = CommandLineToArgvW(wide(copy), &count);
    std::vector<std::u16string> arguments;
    if (!array)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(utf16(array[i]));
    // The array and the strings it points to are one block, so one call frees both.
    LocalFree(array);
    return arguments;
}

} // namespace platform::native
