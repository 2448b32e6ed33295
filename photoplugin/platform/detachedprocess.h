#pragma once

class QString;
class QStringList;

namespace platform::native {

// Starts program with arguments, each of them one argument of the new process exactly as given,
// in the caller's working directory and with the caller's environment. The new process is
// independent (the caller never waits for it and it leaves no zombie) and inherits no
// descriptor or handle beyond standard input, output and error. A text holding a NUL cannot be
// passed and fails the start. Windows: Qt's QProcess::startDetached, told to pass no handle.
// Linux: the start of startProcess (process.h) from the argument list. True once the program
// runs, false when it could not be started.
bool startDetachedProcess(const QString &program, const QStringList &arguments);

} // namespace platform::native
