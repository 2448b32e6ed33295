#pragma once

#include <QProcess>
#include <QStringList>

namespace testsupport {

// Runs the system's registry tool (Windows: reg.exe; under wine, wine's own) with the arguments,
// its messages discarded; its exit status, or -1 when it did not run to its end. Started from a
// 32-bit program it is the 32-bit tool and works in the 32-bit view of the registry.
inline int runRegistryTool(const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.setStandardOutputFile(QProcess::nullDevice());
    tool.start(QStringLiteral("reg.exe"), arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    return tool.exitCode();
}

} // namespace testsupport
