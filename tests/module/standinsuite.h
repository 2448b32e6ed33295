#pragma once

#include "hostrun.h"
#include "support/launcherrecord.h"
#include "support/qtprinting.h"
#include "support/temporaryhome.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

// A suite installation under a folder with a space, with the stand-in launcher, and the
// settings that name it; the stand-in records what it receives. Programs run from the tests
// read these settings through the temporary home.
class StandInSuiteTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        testsupport::TemporaryHome &home = testsupport::TemporaryHome::current();
        const QString root = testsupport::makeStandInInstallation(home.path("."), "Demo Suite");
        testsupport::TemporaryHome::setInstallRoot(QSettings::UserScope, root);
        testsupport::recordLauncherIn(recordPath());
    }

    void SetUp() override { QFile::remove(recordPath()); }

    static QString recordPath()
    {
        return testsupport::TemporaryHome::current().path("launcher-record.json");
    }
    static QString launcher()
    {
        return QDir(testsupport::TemporaryHome::current().path("Demo Suite")).canonicalPath() +
               "/vrnlaunch.exe";
    }
    static QString outputFile() { return testsupport::TemporaryHome::current().path("output"); }

    // A settings home whose installation has no launcher, for runs that must fail to start it.
    static std::vector<std::pair<std::string, std::string>> homeWithoutLauncher()
    {
        const QString base = testsupport::TemporaryHome::current().path("no launcher");
        QDir().mkpath(base + "/config/torvanel");
        QDir().mkpath(base + "/suite/office6");
        QFile settings(base + "/config/torvanel/Office.conf");
        EXPECT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[6.0]\nCommon\\InstallRoot=\"" + QFile::encodeName(base) +
                       "/suite/office6\"\n");
        return {{"XDG_CONFIG_HOME", QFile::encodeName(base + "/config").toStdString()}};
    }

    // The decoded application parameters of the launcher's seventh argument.
    static QString payloadOf(const testsupport::LauncherRecord &record)
    {
        if (record.arguments.size() != 7 || !record.arguments[6].startsWith("/app_params="))
            return "(no parameters)";
        return QString::fromUtf8(QByteArray::fromBase64(record.arguments[6].mid(12).toLatin1()));
    }

    // The seven launcher arguments with the given values.
    static QStringList launcherEntries(const QString &appIdEntry, const QString &srcEntry,
                                       const QString &parametersEntry)
    {
        return kFixedEntries + QStringList{appIdEntry, srcEntry, parametersEntry};
    }

    static inline const QStringList kFixedEntries = {"Run", "/InstanceId=JuxCloudSvr",
                                                     "juxcloudsvrimp.dll", "/run_app"};
};
