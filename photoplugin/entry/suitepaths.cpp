#include "entry/suitepaths.h"

#include "entry/settingsreading.h"
#include "entry/widetext.h"
#include "platform/calls.h"
#include "platform/paths.h"

#include <QDir>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace {

constexpr char16_t kOrganisation[] = u"torvanel";
constexpr char16_t kApplication[] = u"Office";

// Set once the running executable is known to be the suite's photo application: one more than
// the seam's generation it was seen in (platform::callsGeneration), zero before; read and set by
// every thread that hands a request over.
std::atomic<std::uint32_t> g_photoHostSeen{0};

bool photoHostSeen()
{
    return g_photoHostSeen.load() == platform::callsGeneration() + 1;
}

// The "InstallRoot" setting once one was found, shared by every thread that hands a request
// over; the settings are read outside the lock, so a slow file holds up no other thread.
// Made on first use: the module's static initialisers may already ask for it.
struct InstallRootCache
{
    std::mutex lock;
    InstallRootSetting found;
    std::uint32_t generation = 0; // the seam's generation it was found in
};

InstallRootCache &installRootCache()
{
    static InstallRootCache cache;
    return cache;
}

const QString kInstallRootKey = toQString(kInstallRootSettingKey);

// Where a scope's setting lives, as its user looks for it: a settings file as Qt names it; in
// the registry, which Qt names "\HKEY_CURRENT_USER\Software\torvanel\Office", the whole key
// that holds the value, without Qt's leading backslash.
QString settingsPlace(const QString &name)
{
    if (!name.startsWith(QLatin1String("\\HKEY_")))
        return name;
    const QString key = toQString(kInstallRootSettingKey);
    return name.mid(1) + QLatin1Char('\\') +
           key.left(key.lastIndexOf(QLatin1Char('/'))).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// True when value is a byte array (Qt reads "@ByteArray(...)" so, from a file or the registry)
// whose text by Qt's conversion is not the whole of it: the conversion ends at the first NUL
// and replaces what is not UTF-8, so only a text that gives back the very bytes is whole.
bool losesCharactersAsText(const QVariant &value)
{
    return value.userType() == QMetaType::QByteArray &&
           value.toString().toUtf8() != value.toByteArray();
}

// Reads the value from one scope into setting (its file, where it came from, why the settings
// could not be read, whether the text lost characters). A value Qt read as a list (an unquoted
// comma, a list value written by a program, a multi-string registry value) gives no text, even
// of one item, which Qt would convert to that item: it is noted and read as no value.
QString readInstallRoot(QSettings::Scope scope, InstallRootSetting &setting, QString &file,
                        bool &systemSource)
{
    const SettingReading reading =
        readSetting(scope, toQString(kOrganisation), toQString(kApplication), kInstallRootKey);
    file = settingsPlace(reading.file);
    if (setting.refusal.isEmpty())
        setting.refusal = reading.refusal;
    setting.source = reading.source.isEmpty() ? QString() : settingsPlace(reading.source);
    systemSource = reading.systemSource;
    setting.throughFallback = reading.throughFallback;
    setting.lossy = losesCharactersAsText(reading.value);
    setting.escapedBackslashes = reading.escapedBackslashes;
    if (reading.value.userType() == QMetaType::QStringList ||
        reading.value.userType() == QMetaType::QVariantList) {
        // A registry value has no commas to quote: there the list is a multi-string value.
        platform::calls().writeTrace(toU16String(
            QLatin1String("InstallRoot in ") + setting.source +
            (setting.source.startsWith(QLatin1String("HKEY_"))
                 ? QLatin1String(" is a list (a multi-string value): a list is no path and reads "
                                 "as no value")
                 : QLatin1String(" is a list: quote a value that holds a comma (a list is no "
                                 "path and reads as no value)"))));
        return {};
    }
    return reading.value.toString();
}

void reportInstallRoot(const InstallRootSetting &setting)
{
    if (!platform::calls().traceRequested())
        return;
    QString text;
    if (setting.scope == SettingScope::None)
        text = QLatin1String("no InstallRoot (") + kInstallRootKey + QLatin1String(") in ") +
               setting.userFile + QLatin1String(" or ") + setting.systemFile +
               (setting.refusal.isEmpty() ? QString() : QLatin1String(": ") + setting.refusal);
    else
        text = QLatin1String("InstallRoot=\"") + setting.value + QLatin1String("\" from ") +
               setting.source + fallbackLabel(setting) + escapedBackslashesHint(setting) +
               (setting.lossy ? QLatin1String(" (a byte array that loses characters as text)")
                              : QLatin1String());
    platform::calls().writeTrace(toU16String(text));
}

} // namespace

InstallRootSetting installRootSettingFound()
{
    InstallRootCache &cache = installRootCache();
    const std::uint32_t generation = platform::callsGeneration();
    {
        const std::lock_guard<std::mutex> lock(cache.lock);
        if (cache.found.scope != SettingScope::None && cache.generation == generation)
            return cache.found;
    }
    InstallRootSetting found;
    bool systemSource = false;
    found.value = readInstallRoot(QSettings::UserScope, found, found.userFile, systemSource);
    // A value that lost characters answers even when nothing of it is left, so that it is
    // refused rather than passed over. The user's reading falls back to the system's files or
    // keys: the scope is the one of the file or key that answered.
    if (!found.value.isEmpty() || found.lossy) {
        found.scope = systemSource ? SettingScope::System : SettingScope::User;
    } else {
        found.value =
            readInstallRoot(QSettings::SystemScope, found, found.systemFile, systemSource);
        if (!found.value.isEmpty() || found.lossy)
            found.scope = SettingScope::System;
    }
    reportInstallRoot(found);
    if (found.scope == SettingScope::None)
        return found;
    // Of two threads that read it at once, the first to finish decides what is kept.
    const std::lock_guard<std::mutex> lock(cache.lock);
    if (cache.found.scope == SettingScope::None || cache.generation != generation) {
        cache.found = found;
        cache.generation = generation;
    }
    return cache.found;
}

bool foundThroughFallback(const InstallRootSetting &setting)
{
    return setting.scope != SettingScope::None && setting.throughFallback;
}

QString fallbackLabel(const InstallRootSetting &setting)
{
    if (!foundThroughFallback(setting))
        return {};
    return setting.source.startsWith(QLatin1String("HKEY_"))
               ? QStringLiteral(" (through a fallback key)")
               : QStringLiteral(" (through a fallback file)");
}

QString escapedBackslashesHint(const InstallRootSetting &setting)
{
    if (!setting.escapedBackslashes)
        return {};
    return QStringLiteral(" (Qt read its backslashes as escapes: write the value in double quotes "
                          "with each backslash doubled)");
}

QString settingToWrite(const InstallRootSetting &setting)
{
    const QString places = setting.userFile + QLatin1String(" (user) or ") + setting.systemFile +
                           QLatin1String(" (system)");
    // A registry place is already the key that holds the value.
    if (setting.userFile.startsWith(QLatin1String("HKEY_")))
        return QLatin1String("the value InstallRoot in ") + places;
    return QLatin1String("the key ") + kInstallRootKey + QLatin1String(" in ") + places;
}

QString installRootSetting()
{
    return installRootSettingFound().value;
}

QString settingScopeName(SettingScope scope)
{
    switch (scope) {
    case SettingScope::User:
        return QStringLiteral("user");
    case SettingScope::System:
        return QStringLiteral("system");
    case SettingScope::None:
        break;
    }
    return QStringLiteral("none");
}

QString launcherPathIn(const QString &installRoot)
{
    QDir directory(installRoot);
    if (!installRoot.contains(QChar(u'\0')))
        directory.cdUp(); // stays where it is when the parent does not exist
    return directory.absoluteFilePath(QStringLiteral("vrnlaunch.exe"));
}

QString launcherPath()
{
    return launcherPathIn(installRootSetting());
}

QString systemDirectory()
{
    return toQString(platform::calls().systemDirectory(platform::kMaxPath));
}

bool isPhotoHostProcess()
{
    if (photoHostSeen())
        return true;
    const std::u16string executable = platform::calls().executablePath(platform::kMaxPath);
    if (executable.empty())
        return photoHostSeen();
    if (toQString(executable).contains(QLatin1String("juxphoto+.exe"), Qt::CaseSensitive))
        g_photoHostSeen.store(platform::callsGeneration() + 1);
    return photoHostSeen();
}
