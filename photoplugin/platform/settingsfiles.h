#pragma once

#include <string>

namespace platform {

// Which settings a check is about: those of the user (which fall back on the system's) or those
// of the system alone.
enum class SettingsScope
{
    User,
    System
};

namespace native {

// True when Qt's settings reader may be given the native settings of organisation and
// application in scope: every file it would read there is missing or a regular file of at most
// kLargestProfileFile bytes (profile.h), so reading them never waits on a FIFO or a device nor
// runs on without end. False after one
// debug line naming the first file that is something else (the caller then takes the scope's
// settings as missing). Windows: always true (the settings are in the registry). Linux: the
// INI files organisation/application.conf and organisation.conf in the user's configuration
// directory (XDG_CONFIG_HOME, else ~/.config; user scope only), then in each directory of
// XDG_CONFIG_DIRS (else /etc/xdg), as Qt looks for them.
bool settingsFilesReadable(const std::u16string &organisation, const std::u16string &application,
                           SettingsScope scope);

} // namespace native

} // namespace platform
