#pragma once

#include <QByteArray>
#include <QString>

// The suite's "InstallRoot" setting, written for a test in the user or the machine scope: on
// Linux through Qt's settings in the test program's temporary home (which suitesettings_linux.cpp
// registers), on Windows with the system's registry tool into the registry of the test's wine
// prefix. An empty value removes the setting. The programs the test starts read the same.
enum class SettingsScope
{
    User,
    Machine
};
bool setInstallRootSetting(SettingsScope scope, const QString &value);

// Stores the setting as a byte array, in the form Qt's reader gives a byte array for: on Linux
// "@ByteArray(...)" in the settings file, written by Qt with its escapes (a NUL as "\0"); on
// Windows the registry text "@ByteArray(", the bytes as Latin-1, ")".
bool setInstallRootBytes(SettingsScope scope, const QByteArray &bytes);

// How many programs one write of the setting starts (and waits for): none on Linux, the
// registry tool on Windows. A test that counts the processes it starts counts these too.
int programsPerSettingWrite();

// Where the module reads the setting of a scope, as its messages name it: on Linux the settings
// file of the temporary home, on Windows the whole registry key that holds the value.
QString installRootSettingPlace(SettingsScope scope);
