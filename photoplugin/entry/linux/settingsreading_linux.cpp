#include "entry/settingsreading.h"

#include "entry/widetext.h"
#include "platform/calls.h"
#include "platform/profile.h"
#include "platform/settingsfiles.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

using platform::native::SettingsFileCopy;
using platform::native::SettingsFileStatus;

namespace {

// The files Qt's reader reads for the scope, by the names Qt gives them, in its order: the
// user's directory first (user scope only), then every system directory for the application's
// file, then every system directory for the organisation's.
QStringList settingsFiles(QSettings::Scope scope, const QString &organisation,
                          const QString &application)
{
    const QString applicationFile =
        organisation + QLatin1Char('/') + application + QLatin1String(".conf");
    const QString organisationFile = organisation + QLatin1String(".conf");
    QStringList directories =
        QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    // The first is the user's own (XDG_CONFIG_HOME or ~/.config).
    const QString user = directories.isEmpty() ? QString() : directories.takeFirst();
    QStringList files;
    if (scope == QSettings::UserScope)
        files << user + QLatin1Char('/') + applicationFile
              << user + QLatin1Char('/') + organisationFile;
    for (const QString &directory : directories)
        files << directory + QLatin1Char('/') + applicationFile;
    for (const QString &directory : directories)
        files << directory + QLatin1Char('/') + organisationFile;
    for (QString &file : files)
        file = QFileInfo(file).absoluteFilePath(); // as Qt names the files it reads
    return files;
}

// True when the file's text of key (Qt's INI form: "[6.0]" then "Common\InstallRoot=...", or
// the whole key under "[General]"; the last such line, as Qt keeps the last) holds a backslash
// that Qt reads as an escape and takes away: any but "\\", "\"", "\x", the octal "\0" to "\7"
// (which Qt writes itself) and one at the line's end. "\t" and the like count: in a path they are
// far more likely a folder's backslash than a control character.
bool escapesTookBackslashes(const QByteArray &text, const QString &key)
{
    QString section;
    bool found = false;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.mid(1, line.size() - 2).trimmed();
            if (section == QLatin1String("General"))
                section.clear();
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        QString name = line.left(equals).trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!section.isEmpty())
            name = section + QLatin1Char('/') + name;
        if (name != key)
            continue;
        found = false;
        const QString value = line.mid(equals + 1);
        for (int i = 0; i + 1 < value.size(); ++i) {
            if (value.at(i) != QLatin1Char('\\'))
                continue;
            const QChar next = value.at(++i);
            // Qt writes these itself: a backslash, a quote, a character by its code.
            if (next != QLatin1Char('\\') && next != QLatin1Char('"') && next != QLatin1Char('x') &&
                (next < QLatin1Char('0') || next > QLatin1Char('7')))
                found = true;
        }
    }
    return found;
}

// Why the settings file was not read, then its name: "not a regular file: /path".
QString refusalOf(SettingsFileStatus status, const QString &file)
{
    switch (status) {
    case SettingsFileStatus::NotRegular:
        return QLatin1String("not a regular file: ") + file;
    case SettingsFileStatus::TooLarge:
        return QLatin1String("larger than ") +
               QString::number(platform::native::kLargestProfileFile) + QLatin1String(" bytes: ") +
               file;
    case SettingsFileStatus::Unreadable:
        return QLatin1String("cannot be read: ") + file;
    case SettingsFileStatus::Read:
    case SettingsFileStatus::Missing:
        break;
    }
    return {};
}

} // namespace

SettingReading readSetting(QSettings::Scope scope, const QString &organisation,
                           const QString &application, const QString &key)
{
    SettingReading reading;
    const QStringList files = settingsFiles(scope, organisation, application);
    reading.file = files.value(0);
    for (int i = 0; i < files.size(); ++i) {
        // Opened by exactly the bytes Qt would open it by (its decoding of the environment).
        const SettingsFileCopy copy(QFile::encodeName(files[i]).toStdString());
        if (copy.status() == SettingsFileStatus::Missing)
            continue;
        if (copy.status() != SettingsFileStatus::Read) {
            reading.refusal = refusalOf(copy.status(), files[i]);
            platform::calls().writeDebugOutput(
                toU16String(QLatin1String("settings file ") + reading.refusal +
                            QLatin1String(" (its settings read as missing)")));
            return reading;
        }
        // Qt reads the one file alone, without fallbacks; the first file that holds the key
        // answers, as in Qt's own walk through its files.
        QSettings settings(QFile::decodeName(copy.copyName().c_str()), QSettings::NativeFormat);
        settings.setIniCodec("UTF-8");
        if (settings.contains(key)) {
            reading.value = settings.value(key);
            reading.source = files[i];
            // The user's two files come first in a user-scope reading; then, as in a system-scope
            // one, the first system folder's application file is the system's own.
            const int firstSystemFile = scope == QSettings::UserScope ? 2 : 0;
            reading.systemSource = i >= firstSystemFile;
            reading.throughFallback = i != 0 && i != firstSystemFile;
            QFile text(QFile::decodeName(copy.copyName().c_str()));
            reading.escapedBackslashes =
                text.open(QIODevice::ReadOnly) && escapesTookBackslashes(text.readAll(), key);
            return reading;
        }
    }
    return reading;
}
