#pragma once

#include <QDir>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testsupport {

// A throwaway home for the whole test program: HOME, XDG_CONFIG_HOME and XDG_CONFIG_DIRS point
// into a temporary directory, so the settings the module reads (user scope and system scope)
// are the test's own and no user file is touched. Qt fixes the settings paths on first use,
// so this is set up once, before any test, by registering it as a global environment. On
// Windows the settings are the registry's (under wine, the test prefix's): the "InstallRoot"
// values the program stored are removed again when it ends.
class TemporaryHome : public testing::Environment
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_directory.isValid());
        QDir(m_directory.path()).mkpath(QStringLiteral("config"));
        QDir(m_directory.path()).mkpath(QStringLiteral("system-config"));
        qputenv("HOME", QFile::encodeName(m_directory.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(path("system-config")));
        qunsetenv("PHOTOPLUGIN_SYSTEM_DIR");
        s_current = this;
    }
    void TearDown() override
    {
        if (s_stored) {
            setInstallRoot(QSettings::UserScope, {});
            setInstallRoot(QSettings::SystemScope, {});
        }
        s_current = nullptr;
    }

    // A path inside the temporary home.
    QString path(const QString &name) const { return m_directory.filePath(name); }

    // The home of the running test program.
    static TemporaryHome &current() { return *s_current; }

    // Stores the suite's "InstallRoot" setting in the given scope; an invalid value removes it.
    static void setInstallRoot(QSettings::Scope scope, const QVariant &value)
    {
        QSettings settings(scope, QStringLiteral("torvanel"), QStringLiteral("Office"));
        const QString key = QStringLiteral("6.0/Common/InstallRoot");
        s_stored = true;
        if (value.isValid())
            settings.setValue(key, value);
        else
            settings.remove(key);
        settings.sync();
    }

private:
    QTemporaryDir m_directory;
    static inline TemporaryHome *s_current = nullptr;
    static inline bool s_stored = false;
};

// Registers the temporary home of a test program; use once per program at namespace scope.
#define PHOTOPLUGIN_TEMPORARY_HOME()                                                               \
    const testing::Environment *const g_temporaryHome =                                            \
        testing::AddGlobalTestEnvironment(new testsupport::TemporaryHome)

} // namespace testsupport
