#include "platform/detachedprocess.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace platform::native {

bool startDetachedProcess(const QString &program, const QStringList &arguments)
{
    // Qt quotes each argument for the child's own splitter and passes no handles.
    return QProcess::startDetached(program, arguments);
}

} // namespace platform::native
