#include "platform/debugoutput.h"

#include "formats/utf.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

bool debugToStandardErrorRequested(const char *value)
{
    return value && *value && std::strcmp(value, "0") != 0;
}

void copyDebugOutputToStandardError(const std::u16string &text)
{
    if (!native::traceRequested())
        return;
    // One write for the whole line, so lines of several threads do not interleave.
    const std::string line = "photoplugin: " + utf16ToUtf8(text) + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace platform

namespace platform::native {

bool traceRequested()
{
    static const bool requested =
        debugToStandardErrorRequested(std::getenv(kDebugToStandardErrorVariable));
    return requested;
}

void writeTrace(const std::u16string &text)
{
    copyDebugOutputToStandardError(text);
}

} // namespace platform::native
