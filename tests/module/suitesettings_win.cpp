#include "suitesettings.h"

#include "support/registrytool.h"

#include <QProcess>
#include <QStringList>

namespace {

const QString kSuiteKey = QStringLiteral("\\Software\\torvanel\\Office\\6.0\\Common");

} // namespace

bool setInstallRootSetting(SettingsScope scope, const QString &value)
{
    // This 32-bit program starts the 32-bit registry tool, which writes the 32-bit view the
    // module reads.
    const QString key = QLatin1String(scope == SettingsScope::User ? "HKCU" : "HKLM") + kSuiteKey;
    if (value.isEmpty()) {
        // Fails harmlessly when there is nothing to remove.
        testsupport::runRegistryTool({"delete", key, "/v", "InstallRoot", "/f"});
        return true;
    }
    return testsupport::runRegistryTool(
               {"add", key, "/v", "InstallRoot", "/t", "REG_SZ", "/d", value, "/f"}) == 0;
}

QString installRootSettingPlace(SettingsScope scope)
{
    return QLatin1String(scope == SettingsScope::User ? "HKEY_CURRENT_USER"
                                                      : "HKEY_LOCAL_MACHINE") +
           kSuiteKey;
}
