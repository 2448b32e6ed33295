/*
 * Works out where the meta-type library should lie from the module's path and looks for a file
 * there, without loading it. A missing library is reported on standard error and by the return
 * value.
 */
#include "companion.h"

#include "formats/utf.h"
#include "metatype/metatypelibrary.h"
#include "platform/debugoutput.h"
#include "platform/dynamiclibrary.h"
#include "platform/fileexists.h"
#include "platform/paths.h"

#include <cstdio>

namespace loader {

bool checkCompanionLibrary(const std::string &modulePath)
{
    const std::u16string module = formats::utf8ToUtf16(modulePath);
    // Cuts at the last separator of either kind: "lib/a.so" gives "lib", and a bare "a.so" gives
    // ".".
    const std::size_t separator =
        module.find_last_of(std::u16string{u'/', platform::kPathSeparator});
    std::u16string folder = separator == std::u16string::npos ? u"." : module.substr(0, separator);
    // Fixed at build time; when empty, the library is looked for in the module's own folder.
    const std::string below = PHOTOPLUGIN_COMPANION_DIR_FROM_MODULE;
    if (!below.empty())
        folder += platform::kPathSeparator + formats::utf8ToUtf16(below);
    const std::u16string library =
        folder + platform::kPathSeparator + kMetaTypeLibraryName + platform::kLibrarySuffix;
    if (platform::native::fileExists(library))
        return true;
    std::fprintf(stderr,
                 "photoplugin-run: the module's meta-type library %s is missing: the module "
                 "loads, but its runner and the skin options' properties are missing\n",
                 platform::terminalText(library).c_str());
    return false;
}

} // namespace loader
