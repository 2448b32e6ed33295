#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// One key of an application's native settings in one scope, as Qt's settings reader answers
// it: the scope's own file or registry key first, then Qt's fallbacks in Qt's order, each with
// Qt's rules (escapes, quoting, lists; files read as UTF-8).
struct SettingReading
{
    QVariant value;               // invalid when no settings of the scope hold the key
    QString file;                 // Qt's name of the scope's own settings
    bool throughFallback = false; // the value came from another file or key than the scope's own
    QString refusal; // why a settings file could not be read, then its name ("cannot be read:
                     // /path"); the scope then has no value. Empty when every file was read or
                     // missing.
};

// Reads key in scope. Linux: every file Qt would read (organisation/application.conf, then
// organisation.conf, in the user's configuration directory for the user scope, then in each
// system configuration directory: Qt's own names for them, from the same environment) is read
// through the platform's checked copy (platform/settingsfiles.h) and only the copy is given to
// Qt; a file that is no regular file, too large or unreadable makes the scope read as having no
// value, after one debug line. Windows: the registry through Qt.
SettingReading readSetting(QSettings::Scope scope, const QString &organisation,
                           const QString &application, const QString &key);
