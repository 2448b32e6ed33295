#include "suitesettings.h"

#include "support/temporaryhome.h"

namespace {

PHOTOPLUGIN_TEMPORARY_HOME();

} // namespace

bool setInstallRootSetting(SettingsScope scope, const QString &value)
{
    testsupport::TemporaryHome::setInstallRoot(
        scope == SettingsScope::User ? QSettings::UserScope : QSettings::SystemScope,
        value.isEmpty() ? QVariant() : QVariant(value));
    return true;
}

QString installRootSettingPlace(SettingsScope scope)
{
    return QSettings(scope == SettingsScope::User ? QSettings::UserScope : QSettings::SystemScope,
                     QStringLiteral("torvanel"), QStringLiteral("Office"))
        .fileName();
}
