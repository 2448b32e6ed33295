// photoplugin-tool config DIR KEY: what the product configuration of the program directory DIR
// answers for KEY (section "/" key name), under the build's key.
#include "command.h"

#include "formats/utf.h"
#include "install/configcipherkey.h"
#include "install/kproductconfig.h"

#include <cstdio>

namespace tool {

int runConfig(const std::vector<std::string> &arguments)
{
    if (arguments.size() != 2)
        return usageError("config", "expected a directory and a key");
    if (!checkPath("config", arguments[0], PathKind::Folder))
        return 1;
    buildConfigCipherKey();
    std::u16string answer;
    {
        KProductConfig config(formats::utf8ToUtf16(arguments[0]));
        answer = config.value(formats::utf8ToUtf16(arguments[1]));
    }
    releaseConfigCipherKey();
    const std::string line = formats::utf16ToUtf8(answer) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    return 0;
}

} // namespace tool
