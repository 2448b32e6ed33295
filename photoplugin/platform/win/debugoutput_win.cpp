/*
 * Sends the text to the debugger first, then hands it to copyDebugOutputToStandardError.
 */
#include "platform/debugoutput.h"

#include "platform/win/support_win.h"

#include <windows.h>

namespace platform::native {

void writeDebugOutput(const std::u16string &text)
{
    OutputDebugStringW(wide(text));
    copyDebugOutputToStandardError(text);
}

} // namespace platform::native
