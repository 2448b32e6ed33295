/*
 * Passes the process's command line on to runEntryPoint as UTF-16 and returns its result.
 */
#include "entry/entrypoint.h"

extern "C" int __stdcall EntryPoint(void *, void *, const wchar_t *commandLine, int)
{
    static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");
    return runEntryPoint(reinterpret_cast<const char16_t *>(commandLine));
}
