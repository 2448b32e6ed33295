#include "platform/fileexists.h"

#include "platform/win/support_win.h"

// windows.h first: the other SDK headers rely on it.
#include <windows.h>

#include <shlwapi.h>

namespace platform::native {

bool fileExists(const std::u16string &path)
{
    return PathFileExistsW(wide(path)) != FALSE;
}

} // namespace platform::native
