#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// One key of an application's native settings in one scope, as Qt's settings reader answers
// it: the scope's own file or registry key first, then Qt's fallbacks in Qt's order, each with
// Qt's rules (escapes, quoting, lists; files read as UTF-8).
struct SettingReading
{
    QVariant value;                  // invalid when no settings of the scope hold the key
    QString file;                    // Qt's name of the scope's own settings
    QString source;                  // Qt's name of the file or key that held the value; empty
                                     // when none did
    bool systemSource = false;       // that file or key belongs to the system's settings (a
                                     // user-scope reading falls back to them)
    bool throughFallback = false;    // the value came from another file or key than the one of its
                                     // source's scope and application (organisation-wide, or a
                                     // further system folder)
    bool escapedBackslashes = false; // the file's text of the value holds backslashes that Qt
                                     // read as escapes of its own and so took away ("\P" of
                                     // "C:\Program Files"); "\\", "\"", "\x" and octal digits,
                                     // which Qt writes itself, do not count. Settings files
                                     // only.
    QString refusal; // why a settings file could not be read, then its name ("cannot be read:
                     // /path"); the scope then has no value. Empty when every file was read or
                     // missing.
};

// Reads key in scope. Linux: every file Qt would read (organisation/application.conf, then
// organisation.conf, in the user's configuration directory for the user scope, then in each
// system configuration directory: Qt's own names for them, from the same environment) is read
// through the platform's checked copy (platform/settingsfiles.h) and only the copy is given to
// Qt; a file that is no regular file, too large or unreadable makes the scope read as having no
// value, after one debug line. Windows: the registry through Qt, key by key in Qt's order
// (HKEY_CURRENT_USER for the user scope, then HKEY_LOCAL_MACHINE; the application's key, then the
// organisation's OrganizationDefaults), so that the key which answered is known.
SettingReading readSetting(QSettings::Scope scope, const QString &organisation,
                           const QString &application, const QString &key);
