#include "suitesettings.h"

#include "support/registrytool.h"

#include <QProcess>
#include <QStringList>

namespace {

const QString kSuiteKey = QStringLiteral("\\Software\\torvanel\\Office\\6.0\\Common");

QString keyOf(SettingsScope scope)
{
    return QLatin1String(scope == SettingsScope::User ? "HKCU" : "HKLM") + kSuiteKey;
}

// Writes the value's text as REG_SZ; a text holding a NUL, which REG_SZ cannot hold, as
// REG_BINARY of its UTF-16 form, which Qt's reader reads as the same text.
bool writeInstallRoot(SettingsScope scope, const QString &text)
{
    QStringList value{"/t", "REG_SZ", "/d", text};
    if (text.contains(QChar(u'\0'))) {
        QByteArray utf16;
        for (const QChar c : text) {
            utf16 += char(c.unicode() & 0xff);
            utf16 += char(c.unicode() >> 8);
        }
        value = QStringList{"/t", "REG_BINARY", "/d", QString::fromLatin1(utf16.toHex())};
    }
    // This 32-bit program starts the 32-bit registry tool, which writes the 32-bit view the
    // module reads.
    return testsupport::runRegistryTool(QStringList{"add", keyOf(scope), "/v", "InstallRoot"} +
                                        value + QStringList{"/f"}) == 0;
}

} // namespace

bool setInstallRootSetting(SettingsScope scope, const QString &value)
{
    if (value.isEmpty()) {
        // Fails harmlessly when there is nothing to remove.
        testsupport::runRegistryTool({"delete", keyOf(scope), "/v", "InstallRoot", "/f"});
        return true;
    }
    return writeInstallRoot(scope, value);
}

bool setInstallRootBytes(SettingsScope scope, const QByteArray &bytes)
{
    // The whole array: QString::fromLatin1 of a QByteArray would end at its first NUL.
    return writeInstallRoot(scope, QLatin1String("@ByteArray(") +
                                       QString::fromLatin1(bytes.constData(), bytes.size()) +
                                       QLatin1Char(')'));
}

QString installRootSettingPlace(SettingsScope scope)
{
    return QLatin1String(scope == SettingsScope::User ? "HKEY_CURRENT_USER"
                                                      : "HKEY_LOCAL_MACHINE") +
           kSuiteKey;
}

int programsPerSettingWrite()
{
    return 1; // The registry tool, once a write.
}
