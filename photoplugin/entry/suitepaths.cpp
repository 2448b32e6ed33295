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

// Reads the value from one scope into setting (its file, where it came from, why the settings
// could not be read); a value Qt read as a list (an unquoted comma) is noted, since it gives no
// text.
QString readInstallRoot(QSettings::Scope scope, InstallRootSetting &setting, QString &file)
{
    const SettingReading reading =
        readSetting(scope, toQString(kOrganisation), toQString(kApplication), kInstallRootKey);
    file = settingsPlace(reading.file);
    if (setting.refusal.isEmpty())
        setting.refusal = reading.refusal;
    setting.throughFallback = reading.throughFallback;
    if (reading.value.userType() == QMetaType::QStringList)
        platform::calls().writeTrace(
            toU16String(QLatin1String("InstallRoot in ") + file +
                        QLatin1String(" is a list: quote a value that holds a comma")));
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
               (setting.scope == SettingScope::User ? setting.userFile : setting.systemFile) +
               (foundThroughFallback(setting) ? QLatin1String(" (through a fallback file)")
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
    found.value = readInstallRoot(QSettings::UserScope, found, found.userFile);
    if (!found.value.isEmpty()) {
        found.scope = SettingScope::User;
    } else {
        found.value = readInstallRoot(QSettings::SystemScope, found, found.systemFile);
        if (!found.value.isEmpty())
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
