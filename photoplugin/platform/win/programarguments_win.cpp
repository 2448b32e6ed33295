/*
 * Splits the process's own wide command line with splitCommandLine, ignoring the narrow arguments
 * passed in.
 */
#include "platform/programarguments.h"

#include "platform/cmdline.h"
#include "platform/win/support_win.h"

#include <windows.h>

namespace platform::native {

std::vector<std::u16string> programArguments(int, char **)
{
    return splitCommandLine(utf16(GetCommandLineW()));
}

} // namespace platform::native
