// photoplugin-tool protect TEXT / unprotect TEXT: the protected form of configuration entries
// under the build's key, for whoever prepares protected entries.
#include "command.h"

#include "install/configcipherkey.h"
#include "install/protectedvalue.h"

#include <cstdio>

namespace tool {

namespace {

// Prints text and a line end; text may hold any bytes.
void printLine(const std::string &text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// Runs one conversion under the build's key, wiping the key afterwards.
int convert(const char *command, const std::vector<std::string> &arguments,
            std::string (*conversion)(std::string_view))
{
    if (arguments.size() != 1)
        return usageError(command, "expected one TEXT");
    buildConfigCipherKey();
    const std::string result = conversion(arguments[0]);
    releaseConfigCipherKey();
    printLine(result);
    return 0;
}

} // namespace

int runProtect(const std::vector<std::string> &arguments)
{
    return convert("protect", arguments, encodeProtectedValue);
}

int runUnprotect(const std::vector<std::string> &arguments)
{
    return convert("unprotect", arguments, decodeProtectedValue);
}

} // namespace tool
