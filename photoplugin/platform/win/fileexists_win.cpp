#include "platform/fileexists.h"

// windows.h first: the other SDK headers rely on it.
#include <windows.h>

#include <shlwapi.h>

namespace platform::native {

bool fileExists(const std::u16string &path)
{
    return PathFileExistsW(reinterpret_cast<const wchar_t *>(path.c_str())) != FALSE;
}

} // namespace platform::native
