// A small host for the locator tests: prints what the locator finds for this program, as the
// module would find it when loaded here, on two lines ("root=" and the root, "edition=pdf" or
// "edition=suite"), in UTF-8. Copied into a temporary directory, it is an executable beside
// which the tests put the marker and the product configuration.
#include "formats/utf.h"
#include "install/configcipherkey.h"
#include "install/installlocator.h"
#include "install/pdfedition.h"

#include <cstdio>
#include <string>

int main()
{
    buildConfigCipherKey();
    const std::string root = formats::utf16ToUtf8(locateInstallRoot());
    const bool pdf = isPdfStandaloneEdition();
    std::printf("root=%s\nedition=%s\n", root.c_str(), pdf ? "pdf" : "suite");
    releaseConfigCipherKey();
    return 0;
}
