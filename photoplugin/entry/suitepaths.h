#pragma once

#include <QString>

// Where the "InstallRoot" setting came from.
enum class SettingScope
{
    None,   // neither scope has a value
    User,   // the user's settings
    System, // the system-wide settings
};

// The "InstallRoot" setting as read, with its scope and the settings files that were read
// (the user's first; on Windows the registry keys that hold the value, such as
// HKEY_CURRENT_USER\Software\torvanel\Office\6.0\Common).
struct InstallRootSetting
{
    QString value;
    SettingScope scope = SettingScope::None; // the scope of the file or key that answered
    QString userFile;
    QString systemFile;              // empty when a file or key of the system's answered the user's
                                     // reading (Qt's fallbacks)
    QString source;                  // the file or key that answered, named as userFile is
    bool throughFallback = false;    // source is one of Qt's fallbacks within its scope
    bool escapedBackslashes = false; // Qt's escapes took backslashes of the file's text of
                                     // the value (settingsreading.h)
    bool lossy = false; // the value is a byte array whose text is not the whole of it (Qt's
                        // conversion ends at a NUL and replaces what is not UTF-8): value holds
                        // that text, and the hand-off refuses it
    QString refusal; // the first settings file that could not be read and why (settingsreading.h)
};

// The key of the "InstallRoot" setting in the settings of organisation "torvanel", application
// "Office": the value InstallRoot in the group Common of the group 6.0.
inline constexpr char16_t kInstallRootSettingKey[] = u"6.0/Common/InstallRoot";

// The suite's "InstallRoot" setting (kInstallRootSettingKey), the user scope first, then the system
// scope, each read by readSetting (settingsreading.h): settings files are checked before Qt parses
// them and read as UTF-8 (Qt's own escapes still work). A found value is kept for the rest of the
// module's life (a test's platform seam starts without it: platform::callsGeneration); while
// nothing is found every call reads the settings again. Each reading traces what it found
// (platform trace, shown on request). Safe to call from several threads at once.
InstallRootSetting installRootSettingFound();

// True when a found setting came through Qt's fallbacks within its scope (the organisation's
// file or key, or a further system directory) rather than from its scope's own file or key.
bool foundThroughFallback(const InstallRootSetting &setting);

// " (through a fallback file)", or " (through a fallback key)" for the registry, when the setting
// came through one of Qt's fallbacks; empty otherwise.
QString fallbackLabel(const InstallRootSetting &setting);

// For a setting whose backslashes Qt's escapes took, what to write instead, to follow a reason
// that names the setting's value; empty for any other setting.
QString escapedBackslashesHint(const InstallRootSetting &setting);

// The message for a missing setting: what to write, and the user's and the system's place for it
// ("the key 6.0/Common/InstallRoot in FILE (user) or FILE (system)"; for the registry, whose
// places are the keys that hold the value, "the value InstallRoot in KEY (user) or KEY (system)").
QString settingToWrite(const InstallRootSetting &setting);

// The value of installRootSettingFound(); empty when neither scope has one.
QString installRootSetting();

// "user" or "system" for the scope of a found setting, "none" otherwise.
QString settingScopeName(SettingScope scope);

// The launcher "vrnlaunch.exe" in the parent of installRoot (in installRoot itself when that
// parent does not exist; an empty root stands for the current directory), as an absolute path
// with forward slashes. Whether the file exists is not tested. A root that holds a NUL names no
// file: its launcher is looked for in the root itself, and the file system is not asked (Qt
// would warn about the name).
QString launcherPathIn(const QString &installRoot);

// The launcher path for the installation root of the suite's settings, computed anew each call.
QString launcherPath();

// The system directory the launcher runs in, or empty text when the platform gives none.
QString systemDirectory();

// True when the running executable's path contains "juxphoto+.exe" (letter case significant).
// Once true it stays true (a test's platform seam starts without it: platform::callsGeneration);
// while false the path is examined again on every call. Safe to call from several threads at once.
bool isPhotoHostProcess();
