#pragma once

#include <QString>

// The suite's installation root from its "InstallRoot" setting (organisation "torvanel",
// application "Office", groups "6.0" and "Common"), the user scope first, then the system
// scope; empty when neither has a value. A found value is kept for the rest of the module's
// life; while nothing is found every call reads the settings again.
QString installRootSetting();

// The launcher "vrnlaunch.exe" in the parent of installRoot (in installRoot itself when that
// parent does not exist; an empty root stands for the current directory), as an absolute path
// with forward slashes. Whether the file exists is not tested.
QString launcherPathIn(const QString &installRoot);

// The launcher path for the installation root of the suite's settings, computed anew each call.
QString launcherPath();

// The system directory the launcher runs in, or empty text when the platform gives none.
QString systemDirectory();

// True when the running executable's path contains "juxphoto+.exe" (letter case significant).
// Once true it stays true; while false the path is examined again on every call.
bool isPhotoHostProcess();
