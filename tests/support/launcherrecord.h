#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cstdlib>

namespace testsupport {

// What the stand-in launcher received, as it records it in the file named by
// PHOTOPLUGIN_LAUNCHER_RECORD.
struct LauncherRecord
{
    bool found = false;
    QString program;
    QStringList arguments;
    QString workingDirectory;
    QList<int> descriptors; // open above 2 when it started
};

// Waits up to ten seconds for the stand-in's record at path, reads it and removes it.
inline LauncherRecord waitForLauncherRecord(const QString &path)
{
    LauncherRecord record;
    for (int i = 0; i < 1000 && !QFile::exists(path); ++i)
        QThread::msleep(10);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return record;
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    file.remove();
    record.found = true;
    record.program = object.value(QStringLiteral("program")).toString();
    for (const QJsonValue &argument : object.value(QStringLiteral("arguments")).toArray())
        record.arguments.append(argument.toString());
    record.workingDirectory = object.value(QStringLiteral("workingDirectory")).toString();
    for (const QJsonValue &descriptor : object.value(QStringLiteral("descriptors")).toArray())
        record.descriptors.append(descriptor.toInt());
    return record;
}

// A suite installation for the stand-in launcher below base: the installation root
// base/suiteFolder/office6 and the launcher base/suiteFolder/vrnlaunch.exe, a copy of the
// stand-in. Returns the installation root.
inline QString makeStandInInstallation(const QString &base, const QString &suiteFolder)
{
    const QString suite = base + QLatin1Char('/') + suiteFolder;
    QDir().mkpath(suite + QStringLiteral("/office6"));
    const QString launcher = suite + QStringLiteral("/vrnlaunch.exe");
    QFile::remove(launcher);
    QFile::copy(QStringLiteral(VRNLAUNCH_PATH), launcher);
    return suite + QStringLiteral("/office6");
}

// Points the stand-in's record at path for every process started from now on.
inline void recordLauncherIn(const QString &path)
{
    setenv("PHOTOPLUGIN_LAUNCHER_RECORD", QFile::encodeName(path).constData(), 1);
}

} // namespace testsupport
