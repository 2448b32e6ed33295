#include "install/installlocator.h"

#include "install/interactiveuser.h"
#include "install/pdfedition.h"
#include "platform/calls.h"
#include "platform/paths.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

using platform::kPathSeparator;

// The registry keys of one edition (32-bit view).
struct EditionKeys
{
    const char16_t *installer; // holds "InstallRoot"
    const char16_t *uninstall; // holds "LocationRoot"
};

constexpr EditionKeys kSuiteKeys = {
    u"Software\\Torvanel\\Office\\6.0\\Common",
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Torvanel Office"};
constexpr EditionKeys kPdfKeys = {
    u"Software\\Torvanel\\PDF\\Common",
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Torvanel PDF"};

const EditionKeys &editionKeys()
{
    return isPdfStandaloneEdition() ? kPdfKeys : kSuiteKeys;
}

// The value buffer that all reads of one run share.
using ValueBuffer = std::array<char16_t, platform::kMaxPath>;

// The buffer's text up to its first NUL, never past its end.
std::u16string bufferText(const ValueBuffer &buffer)
{
    return std::u16string(buffer.begin(), std::find(buffer.begin(), buffer.end(), u'\0'));
}

// Reads valueName of subKey from the interactive user's hive, then from HKEY_LOCAL_MACHINE;
// on the first success gives the value with separator and "office6" appended.
bool readRoot(const char16_t *subKey, const char16_t *valueName, ValueBuffer &buffer,
              std::u16string &root)
{
    for (const platform::RegistryHandle hive :
         {interactiveUserRegistryRoot(), platform::kLocalMachine}) {
        if (readRegistryString(hive, subKey, valueName, buffer.data(), buffer.size()) ==
            platform::kSOk) {
            root = bufferText(buffer) + kPathSeparator + u"office6";
            return true;
        }
    }
    return false;
}

} // namespace

std::u16string locateInstallRoot()
{
    std::u16string result = executableDirectory();
    if (platform::calls().fileExists(result + kPathSeparator + u"vrnlite.dll"))
        return result;

    // Zeroed once; the uninstall read reuses it as the installer reads left it.
    ValueBuffer buffer{};
    readRoot(editionKeys().installer, u"InstallRoot", buffer, result);
    // Empty only when the executable's directory was empty and no installer key had a root.
    if (result.empty())
        readRoot(editionKeys().uninstall, u"LocationRoot", buffer, result);
    return result;
}

std::u16string executableDirectory()
{
    // A path cut by the buffer would name one of its parents: it counts as unobtainable.
    const std::u16string path = platform::calls().wholeExecutablePath(platform::kMaxPath);
    const std::size_t separator = path.rfind(kPathSeparator);
    return separator == std::u16string::npos ? path : path.substr(0, separator);
}

platform::HResult readRegistryString(platform::RegistryHandle root, const std::u16string &subKey,
                                     const std::u16string &valueName, char16_t *buffer,
                                     std::size_t capacity)
{
    platform::Calls &calls = platform::calls();
    platform::RegistryKey key;
    if (calls.openRegistryKey(root, subKey, platform::kKeyRead | platform::kKeyWow64_32Key, key) !=
        formats::kErrorSuccess)
        return platform::kEFail;
    auto size = static_cast<std::uint32_t>(capacity * sizeof(char16_t));
    std::uint32_t type = formats::kRegNone;
    const formats::Win32Error error =
        calls.queryRegistryValue(key.get(), valueName, buffer, size, type);
    // The key closes here, whatever the query gave.
    key = platform::RegistryKey();
    const bool isString = type == formats::kRegSz || type == formats::kRegExpandSz;
    return error == formats::kErrorSuccess && isString ? platform::kSOk : platform::kEFail;
}
