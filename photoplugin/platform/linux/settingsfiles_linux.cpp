#include "platform/settingsfiles.h"

#include "formats/utf.h"
#include "platform/calls.h"
#include "platform/linux/regularfile_linux.h"
#include "platform/profile.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace platform::native {

namespace {

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// The directories Qt's settings reader looks in for the scope, in its order.
std::vector<std::string> settingsDirectories(SettingsScope scope)
{
    std::vector<std::string> directories;
    if (scope == SettingsScope::User) {
        const std::string configured = environment("XDG_CONFIG_HOME");
        directories.push_back(configured.empty() ? environment("HOME") + "/.config" : configured);
    }
    const std::string list = environment("XDG_CONFIG_DIRS");
    if (list.empty()) {
        directories.push_back("/etc/xdg");
        return directories;
    }
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        directories.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return directories;
}

} // namespace

bool settingsFilesReadable(const std::u16string &organisation, const std::u16string &application,
                           SettingsScope scope)
{
    const std::string organisationName = utf16ToUtf8(organisation);
    const std::string applicationName = utf16ToUtf8(application);
    for (const std::string &directory : settingsDirectories(scope)) {
        for (const std::string &file :
             {directory + "/" + organisationName + "/" + applicationName + ".conf",
              directory + "/" + organisationName + ".conf"}) {
            const FileStatus status = checkRegularFile(file, kLargestProfileFile);
            const char *refusal = status == FileStatus::NotRegular ? "not a regular file"
                                  : status == FileStatus::TooLarge ? "too large"
                                                                   : nullptr;
            if (refusal) {
                calls().writeDebugOutput(utf8ToUtf16(std::string("settings file ") + refusal +
                                                     ", settings read as missing: " + file));
                return false;
            }
        }
    }
    return true;
}

} // namespace platform::native
