/*
 * Maps each scope to the matching QSettings scope and hands the write to the temporary home, all
 * within this process.
 */
#include "suitesettings.h"

#include "support/temporaryhome.h"

namespace {

PHOTOPLUGIN_TEMPORARY_HOME();

} // namespace

bool setInstallRootSetting(SettingsScope scope, const QString &value)
{
    // An empty text becomes an invalid QVariant, the mark for removal, instead of a stored empty
    // string.
    testsupport::TemporaryHome::setInstallRoot(
        scope == SettingsScope::User ? QSettings::UserScope : QSettings::SystemScope,
        value.isEmpty() ? QVariant() : QVariant(value));
    return true;
}

bool setInstallRootBytes(SettingsScope scope, const QByteArray &bytes)
{
    // Even an empty array makes a valid QVariant, so this never asks for removal.
    testsupport::TemporaryHome::setInstallRoot(
        scope == SettingsScope::User ? QSettings::UserScope : QSettings::SystemScope,
        QVariant(bytes));
    return true;
}

QString installRootSettingPlace(SettingsScope scope)
{
    return QSettings(scope == SettingsScope::User ? QSettings::UserScope : QSettings::SystemScope,
                     QStringLiteral("torvanel"), QStringLiteral("Office"))
        .fileName();
}

int programsPerSettingWrite()
{
    return 0; // Qt writes the file itself.
}
