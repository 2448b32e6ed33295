#include "platform/programarguments.h"

#include "platform/cmdline.h"

#include <windows.h>

namespace platform::native {

std::vector<std::u16string> programArguments(int, char **)
{
    return splitCommandLine(reinterpret_cast<const char16_t *>(GetCommandLineW()));
}

} // namespace platform::native
