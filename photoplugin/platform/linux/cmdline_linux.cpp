/*
 * Splits command lines with the shared formats splitter, handling empty text itself.
 */
#include "platform/cmdline.h"

#include "formats/cmdline.h"

#include "platform/moduleinfo.h"
#include "platform/paths.h"

namespace platform::native {

std::vector<std::u16string> splitCommandLine(std::u16string_view text)
{
    // A leading NUL counts as empty, as in a C string.
    if (text.empty() || text.front() == u'\0')
        return {executablePath(kMaxPath)};
    return formats::splitWindowsCommandLine(text);
}

} // namespace platform::native
