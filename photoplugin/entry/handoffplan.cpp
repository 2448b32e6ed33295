/*
 * Works out a launcher start as a plain value, then carries it out or explains why it failed. The
 * settings and the process's state are read while planning; the start uses the plan alone, while
 * the failure report also looks at the disk. A refusal that is not empty blocks both ways of
 * starting.
 */
#include "entry/handoffplan.h"

#include "entry/widetext.h"
#include "platform/calls.h"
#include "platform/process.h"
#include "platform/qtcalls.h"

#include <QByteArray>
#include <QFileInfo>

#include <string>
#include <vector>

HandOffPlan planHandOff(const HandOffRequest &request)
{
    HandOffPlan plan;
    // The root comes first: the program path and the refusal derive from it, and the command line
    // in turn from the program and the arguments.
    plan.installRoot = installRootSettingFound();
    plan.program = launcherPathIn(plan.installRoot.value);
    plan.arguments = launcherArguments(request, isPhotoHostProcess());
    plan.commandLine = launcherCommandLine(plan.program, plan.arguments);
    plan.workingDirectory = systemDirectory();
    plan.refusal = plan.installRoot.lossy ? lossyValueRefusal(QStringLiteral("InstallRoot"))
                                          : handOffRefusal(request, plan.installRoot.value);
    // The hint is added only to an existing refusal, since any text here would stop the start.
    if (!plan.refusal.isEmpty())
        plan.refusal += escapedBackslashesHint(plan.installRoot);
    return plan;
}

QString decodedPayload(const HandOffPlan &plan)
{
    // With no file, action or token the argument is "/app_params=Ii9maWxlPSI=", which gives back
    // "/file=" in its double quotes. Base64 is ASCII, so the Latin-1 step loses nothing.
    const QString prefix = QStringLiteral("/app_params=");
    for (const QString &argument : plan.arguments)
        if (argument.startsWith(prefix))
            return QString::fromUtf8(
                QByteArray::fromBase64(argument.mid(prefix.size()).toLatin1()));
    return {};
}

namespace {

// The program and its arguments, the list the command line was joined from.
std::vector<std::u16string> launcherArgumentList(const HandOffPlan &plan)
{
    std::vector<std::u16string> list;
    list.reserve(std::size_t(plan.arguments.size()) + 1);
    list.push_back(toU16String(plan.program));
    for (const QString &argument : plan.arguments)
        list.push_back(toU16String(argument));
    return list;
}

} // namespace

bool startPlannedHandOff(const HandOffPlan &plan)
{
    platform::Calls &calls = platform::calls();
    if (!plan.refusal.isEmpty()) {
        // Whoever watches for the failure text sees this failure too.
        calls.writeDebugOutput(toU16String(plan.refusal));
        calls.writeDebugOutput(u"create process failed");
        return false;
    }
    // Without a command line this way is skipped and the detached start is still tried, as it
    // takes the program and the arguments separately.
    if (plan.commandLine &&
        calls.startProcess(toU16String(*plan.commandLine), launcherArgumentList(plan),
                           toU16String(plan.workingDirectory)))
        return true;
    calls.writeDebugOutput(u"create process failed");
    // A line too long to start is not cut; the detached start would need the same line, so the
    // request fails on every system alike.
    if (plan.commandLine && std::size_t(plan.commandLine->size()) >= platform::kMaxCommandLine)
        return false;
    return platform::qtCalls().startDetachedProcess(plan.program, plan.arguments);
}

// The checks run in order and the first that applies answers. A missing setting is asked about
// before the plan's refusal, so that the answer names the setting.
QString handOffFailureReason(const HandOffPlan &plan)
{
    // Without the setting there is no launcher to name: why it could not be read, or what to
    // write and where.
    if (plan.installRoot.scope == SettingScope::None && !plan.installRoot.refusal.isEmpty())
        return QLatin1String("no \"InstallRoot\" setting: settings file ") +
               plan.installRoot.refusal;
    if (plan.installRoot.scope == SettingScope::None)
        return QLatin1String("no \"InstallRoot\" setting: write ") +
               settingToWrite(plan.installRoot);
    const QString launcher = QLatin1String("launcher ") + plan.program;
    if (!plan.refusal.isEmpty())
        return launcher + QLatin1String(": ") + plan.refusal;
    // The disk is looked at now, not as it was when the start failed. A link to a missing target
    // counts as missing too.
    const QFileInfo file(plan.program);
    if (!file.exists())
        return launcher + QLatin1String(": missing (InstallRoot=\"") + plan.installRoot.value +
               QLatin1String("\")") + escapedBackslashesHint(plan.installRoot);
    if (!file.isFile())
        return launcher + QLatin1String(": not a file");
    if (!file.isExecutable())
        return launcher + QLatin1String(": not executable");
    // An empty directory means that there is none, which is no fault to report.
    if (!plan.workingDirectory.isEmpty() && !QFileInfo(plan.workingDirectory).isDir())
        return launcher + QLatin1String(": its working directory ") + plan.workingDirectory +
               QLatin1String(" does not exist");
    if (!plan.commandLine)
        return launcher + QLatin1String(": the path cannot be written as a command line");
    // A line of exactly the limit is already too long, so the text names one less.
    if (std::size_t(plan.commandLine->size()) >= platform::kMaxCommandLine)
        return launcher + QLatin1String(": the command line is longer than ") +
               QString::number(platform::kMaxCommandLine - 1) + QLatin1String(" characters");
    return {};
}
