// photoplugin-tool locate: the installation root and the edition as the module's locator finds
// them when it loads into this process.
#include "command.h"

#include "formats/utf.h"
#include "install/configcipherkey.h"
#include "install/installlocator.h"
#include "install/pdfedition.h"

#include <cstdio>

namespace tool {

int runLocate(const std::vector<std::string> &arguments)
{
    if (!arguments.empty())
        return usageError("locate", "expected no arguments");
    // As at module load: the edition test may decode protected entries.
    buildConfigCipherKey();
    const std::u16string root = locateInstallRoot();
    const bool pdf = isPdfStandaloneEdition();
    releaseConfigCipherKey();
    const std::string text =
        "root=" + formats::utf16ToUtf8(root) + "\nedition=" + (pdf ? "pdf" : "suite") + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

} // namespace tool
