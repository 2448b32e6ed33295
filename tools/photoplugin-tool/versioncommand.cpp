// photoplugin-tool version FILE SUBBLOCK: what the file's version resource answers for a
// sub-block path, as the product configuration's last source asks it.
#include "command.h"

#include "formats/utf.h"
#include "install/kfileversioninfo.h"

#include <cstdio>

namespace tool {

int runVersion(const std::vector<std::string> &arguments)
{
    if (arguments.size() != 2)
        return usageError("version", "expected a file and a sub-block path");
    if (!checkPath("version", arguments[0], PathKind::File))
        return 1;
    const KFileVersionInfo info(formats::utf8ToUtf16(arguments[0]));
    std::u16string text;
    if (!info.queryString(formats::utf8ToUtf16(arguments[1]), text))
        return 1;
    const std::string line = formats::utf16ToUtf8(text) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
}

} // namespace tool
