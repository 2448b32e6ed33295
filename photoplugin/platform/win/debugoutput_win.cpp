#include "platform/debugoutput.h"

#include <windows.h>

namespace platform::native {

void writeDebugOutput(const std::u16string &text)
{
    OutputDebugStringW(reinterpret_cast<LPCWSTR>(text.c_str()));
    copyDebugOutputToStandardError(text);
}

} // namespace platform::native
