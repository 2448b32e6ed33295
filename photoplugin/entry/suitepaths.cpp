#include "entry/suitepaths.h"

#include "entry/widetext.h"
#include "platform/calls.h"
#include "platform/paths.h"
#include "platform/settingsfiles.h"

#include <QDir>
#include <QSettings>

#include <memory>

namespace {

constexpr char16_t kOrganisation[] = u"torvanel";
constexpr char16_t kApplication[] = u"Office";

// Becomes true once the running executable is known to be the suite's photo application.
bool g_photoHost = false;

const QString kSettingsGroup = QStringLiteral("6.0/Common");
const QString kInstallRootKey = kSettingsGroup + QStringLiteral("/InstallRoot");

// The settings of the suite in one scope, read as UTF-8.
std::unique_ptr<QSettings> suiteSettings(QSettings::Scope scope)
{
    auto settings =
        std::make_unique<QSettings>(scope, toQString(kOrganisation), toQString(kApplication));
    settings->setIniCodec("UTF-8");
    return settings;
}

// Where a scope's setting lives, as its user looks for it: a settings file as Qt names it; in
// the registry, which Qt names "\HKEY_CURRENT_USER\Software\torvanel\Office", the whole key
// that holds the value, without Qt's leading backslash.
QString settingsPlace(const QSettings &settings)
{
    const QString name = settings.fileName();
    if (!name.startsWith(QLatin1String("\\HKEY_")))
        return name;
    return name.mid(1) + QLatin1Char('\\') +
           QString(kSettingsGroup).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// Whether the value came from another file than the scope's own (Qt's fallbacks).
bool foundThroughFallback(QSettings::Scope scope)
{
    const std::unique_ptr<QSettings> own = suiteSettings(scope);
    own->setFallbacksEnabled(false);
    return own->value(kInstallRootKey).toString().isEmpty();
}

// Reads the value from one scope; a value Qt read as a list (an unquoted comma) is noted, since
// it gives no text.
QString readInstallRoot(QSettings::Scope scope, QString &file)
{
    // Qt's reader is given only settings files that cannot make it wait or run on.
    if (!platform::native::settingsFilesReadable(kOrganisation, kApplication,
                                                 scope == QSettings::UserScope
                                                     ? platform::SettingsScope::User
                                                     : platform::SettingsScope::System)) {
        file = QStringLiteral("(a settings file that is not a readable regular file)");
        return {};
    }
    const std::unique_ptr<QSettings> settings = suiteSettings(scope);
    file = settingsPlace(*settings);
    const QVariant value = settings->value(kInstallRootKey);
    if (value.userType() == QMetaType::QStringList)
        platform::calls().writeTrace(
            toU16String(QLatin1String("InstallRoot in ") + file +
                        QLatin1String(" is a list: quote a value that holds a comma")));
    return value.toString();
}

void reportInstallRoot(const InstallRootSetting &setting)
{
    QString text;
    if (setting.scope == SettingScope::None)
        text = QLatin1String("no InstallRoot in ") + setting.userFile + QLatin1String(" or ") +
               setting.systemFile;
    else
        text = QLatin1String("InstallRoot=\"") + setting.value + QLatin1String("\" from ") +
               (setting.scope == SettingScope::User ? setting.userFile : setting.systemFile) +
               (setting.throughFallback ? QLatin1String(" (through a fallback file)")
                                        : QLatin1String());
    platform::calls().writeTrace(toU16String(text));
}

} // namespace

InstallRootSetting installRootSettingFound()
{
    static InstallRootSetting cache;
    if (cache.scope != SettingScope::None)
        return cache;
    InstallRootSetting found;
    found.value = readInstallRoot(QSettings::UserScope, found.userFile);
    if (!found.value.isEmpty()) {
        found.scope = SettingScope::User;
        found.throughFallback = foundThroughFallback(QSettings::UserScope);
    } else {
        found.value = readInstallRoot(QSettings::SystemScope, found.systemFile);
        if (!found.value.isEmpty()) {
            found.scope = SettingScope::System;
            found.throughFallback = foundThroughFallback(QSettings::SystemScope);
        }
    }
    reportInstallRoot(found);
    if (found.scope != SettingScope::None)
        cache = found;
    return found;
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
    if (g_photoHost)
        return true;
    const std::u16string executable = platform::calls().executablePath(platform::kMaxPath);
    if (executable.empty())
        return g_photoHost;
    if (toQString(executable).contains(QLatin1String("juxphoto+.exe"), Qt::CaseSensitive))
        g_photoHost = true;
    return g_photoHost;
}
