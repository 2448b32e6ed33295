#include "entry/suitepaths.h"

#include "entry/widetext.h"
#include "platform/calls.h"
#include "platform/paths.h"
#include "platform/settingsfiles.h"

#include <QDir>
#include <QSettings>

namespace {

constexpr char16_t kOrganisation[] = u"torvanel";
constexpr char16_t kApplication[] = u"Office";

// Becomes true once the running executable is known to be the suite's photo application.
bool g_photoHost = false;

QString readInstallRoot(QSettings &settings)
{
    settings.beginGroup(QStringLiteral("6.0"));
    settings.beginGroup(QStringLiteral("Common"));
    return settings.value(QStringLiteral("InstallRoot")).toString();
}

} // namespace

QString installRootSetting()
{
    static QString cache;
    if (!cache.isEmpty())
        return cache;
    // Qt's reader is given only settings files that cannot make it wait or run on.
    if (platform::native::settingsFilesReadable(kOrganisation, kApplication,
                                                platform::SettingsScope::User)) {
        QSettings user(QStringLiteral("torvanel"), QStringLiteral("Office"));
        cache = readInstallRoot(user);
    }
    if (cache.isEmpty() && platform::native::settingsFilesReadable(
                               kOrganisation, kApplication, platform::SettingsScope::System)) {
        QSettings system(QSettings::SystemScope, QStringLiteral("torvanel"),
                         QStringLiteral("Office"));
        cache = readInstallRoot(system);
    }
    return cache;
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
