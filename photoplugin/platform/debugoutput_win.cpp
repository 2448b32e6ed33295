#include "platform/debugoutput.h"

#include <windows.h>

#include <stdlib.h>

namespace platform::native {

void writeDebugOutput(const std::u16string &text)
{
    OutputDebugStringW(reinterpret_cast<LPCWSTR>(text.c_str()));
    copyDebugOutputToStandardError(text);
}

void requestDebugToStandardError()
{
    // The C runtime's environment, which the module's reading sees, and the process's own.
    _putenv_s(kDebugToStandardErrorVariable, "1");
}

} // namespace platform::native
