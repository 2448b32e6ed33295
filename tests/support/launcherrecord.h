#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QThread>

#ifdef VRNLAUNCH_FILE_NAME
#include "platform/moduleinfo.h"
#endif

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
    // The record appears whole (the stand-in replaces the file in one step), but on Windows the
    // replacing call may still hold it open without sharing for a moment: retry the open.
    LauncherRecord record;
    QFile file(path);
    for (int i = 0; i < 1000 && !(QFile::exists(path) && file.open(QIODevice::ReadOnly)); ++i)
        QThread::msleep(10);
    if (!file.isOpen())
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
// stand-in standIn alone (it needs no library beside it). Returns the installation root.
inline QString makeStandInInstallationFrom(const QString &standIn, const QString &base,
                                           const QString &suiteFolder)
{
    const QString suite = base + QLatin1Char('/') + suiteFolder;
    QDir().mkpath(suite + QStringLiteral("/office6"));
    const QString launcher = suite + QStringLiteral("/vrnlaunch.exe");
    QFile::remove(launcher);
    QFile::copy(standIn, launcher);
    return suite + QStringLiteral("/office6");
}

#ifdef VRNLAUNCH_FILE_NAME
// The stand-in VRNLAUNCH_FILE_NAME, built beside the running test program (where wine finds it
// too).
inline QString builtStandIn()
{
    const QFileInfo self(QString::fromStdU16String(platform::native::executablePath(32768)));
    return self.dir().filePath(QStringLiteral(VRNLAUNCH_FILE_NAME));
}

// The same with that stand-in.
inline QString makeStandInInstallation(const QString &base, const QString &suiteFolder)
{
    return makeStandInInstallationFrom(builtStandIn(), base, suiteFolder);
}
#endif

#ifdef VRNLAUNCH_PATH
// The same with the stand-in at VRNLAUNCH_PATH.
inline QString makeStandInInstallation(const QString &base, const QString &suiteFolder)
{
    return makeStandInInstallationFrom(QStringLiteral(VRNLAUNCH_PATH), base, suiteFolder);
}
#endif

// Points the stand-in's record at path for every process started from now on.
inline void recordLauncherIn(const QString &path)
{
    qputenv("PHOTOPLUGIN_LAUNCHER_RECORD", QFile::encodeName(path));
}

} // namespace testsupport
