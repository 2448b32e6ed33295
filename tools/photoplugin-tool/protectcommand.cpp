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

} // namespace

// Both conversions run under the build's key and wipe it afterwards.
int runProtect(const std::vector<std::string> &arguments)
{
    if (arguments.size() != 1)
        return usageError("protect", "expected one TEXT");
    buildConfigCipherKey();
    const std::string form = encodeProtectedValue(arguments[0]);
    releaseConfigCipherKey();
    printLine(form);
    return 0;
}

int runUnprotect(const std::vector<std::string> &arguments)
{
    if (arguments.size() != 1)
        return usageError("unprotect", "expected one TEXT");
    buildConfigCipherKey();
    const std::string plain = decodeProtectedValue(arguments[0]);
    releaseConfigCipherKey();
    // Only the empty form gives empty text: a protected form holds at least one block.
    if (plain.empty() && !arguments[0].empty()) {
        std::fprintf(stderr,
                     "photoplugin-tool: unprotect: the text does not decode under this build's "
                     "key (not a protected form, or protected under another key)\n");
        return 1;
    }
    printLine(plain);
    return 0;
}

} // namespace tool
