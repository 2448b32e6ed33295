/*
 * Builds the paths of the configuration files by joining text, without looking at the disk, and
 * reads single values through the platform's current calls object. splitConfigKey turns a combined
 * key into the section and name that readConfigString takes.
 */
#include "install/productconfigfiles.h"

#include "platform/calls.h"
#include "platform/paths.h"

namespace {

// Units of the buffer each profile read fills, its terminating zero included.
constexpr std::size_t kProfileBufferSize = 2048;

constexpr char16_t kConfigFolder[] = u"cfgs";

} // namespace

std::u16string oemIniPath(const std::u16string &directory)
{
    return directory + platform::kPathSeparator + kConfigFolder + platform::kPathSeparator +
           u"oem.ini";
}

std::u16string productDatPath(const std::u16string &directory)
{
    return directory + platform::kPathSeparator + kConfigFolder + platform::kPathSeparator +
           u"product.dat";
}

std::u16string authDllPath(const std::u16string &directory)
{
    return directory + platform::kPathSeparator + u"auth.dll";
}

std::u16string readConfigString(const std::u16string &path, const std::u16string &section,
                                const std::u16string &key)
{
    return platform::calls().readProfileString(section, key, kProfileBufferSize, path);
}

bool splitConfigKey(const std::u16string &key, std::u16string &section, std::u16string &name)
{
    const std::size_t slash = key.find(u'/');
    // On this way out section and name keep whatever they held before.
    if (slash == std::u16string::npos)
        return false;
    // Only the first slash separates: "a/b/c" gives "a" and "b/c", and "/x" gives an empty
    // section. key must not be the same string as section, which is overwritten before key is read
    // again.
    section = key.substr(0, slash);
    name = key.substr(slash + 1);
    return true;
}
