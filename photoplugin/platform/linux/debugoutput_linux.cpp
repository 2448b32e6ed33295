#include "platform/debugoutput.h"

#include "formats/utf.h"

#include <syslog.h>

namespace platform::native {

void writeDebugOutput(const std::u16string &text)
{
    syslog(LOG_USER | LOG_DEBUG, "%s", utf16ToUtf8(text).c_str());
    copyDebugOutputToStandardError(text);
}

} // namespace platform::native
