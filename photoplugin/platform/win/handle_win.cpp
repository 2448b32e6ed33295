/*
 * Turns the layer's integer handle back into a HANDLE and closes it, returning GetLastError on
 * failure.
 */
#include "platform/handle.h"

#include <windows.h>

namespace platform::native {

formats::Win32Error closeHandle(Handle handle)
{
    return CloseHandle(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle)))
               ? formats::kErrorSuccess
               : GetLastError();
}

} // namespace platform::native
