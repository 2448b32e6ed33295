/*
 * Asks stat whether a path names anything; links are followed, so a dangling one counts as
 * missing.
 */
#include "platform/fileexists.h"

#include "formats/utf.h"

#include <sys/stat.h>

namespace platform::native {

bool fileExists(const std::u16string &path)
{
    const std::string local = formats::utf16ToUtf8(path);
    struct stat info;
    return !local.empty() && stat(local.c_str(), &info) == 0;
}

} // namespace platform::native
