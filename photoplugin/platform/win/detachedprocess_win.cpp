#include "platform/detachedprocess.h"

#include <windows.h>

#include <QProcess>
#include <QString>
#include <QStringList>

namespace platform::native {

bool startDetachedProcess(const QString &program, const QStringList &arguments)
{
    // CreateProcessW would read the command line only up to a NUL.
    const QChar nul(u'\0');
    if (program.contains(nul))
        return false;
    for (const QString &argument : arguments) {
        if (argument.contains(nul))
            return false;
    }
    // Qt quotes each argument for the child's own splitter, but its detached start lets the
    // child inherit every inheritable handle of the caller and hands it the caller's standard
    // handles through the start-up information. The start here passes no handle, as the first
    // way's CreateProcessW does.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *start) {
        start->inheritHandles = FALSE;
        start->startupInfo->dwFlags &= ~DWORD(STARTF_USESTDHANDLES);
    });
    return process.startDetached();
}

} // namespace platform::native
