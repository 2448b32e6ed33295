#include "startedprocesses.h"

#include <sys/prctl.h>
#include <sys/wait.h>

#include <cerrno>

StartedProcesses::StartedProcesses()
{
    prctl(PR_GET_CHILD_SUBREAPER, &m_previousReaper);
    m_watching = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;
}

StartedProcesses::~StartedProcesses()
{
    // Whatever came back is reaped, waiting for those that still run.
    if (m_watching)
        while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
        }
    prctl(PR_SET_CHILD_SUBREAPER, m_previousReaper);
}

bool StartedProcesses::startedBesides(int) const
{
    // The own children have been waited for, so any child now came back from below: the kernel
    // says at once whether there is one, running or ended, without reaping it.
    siginfo_t child = {};
    return waitid(P_ALL, 0, &child, WEXITED | WNOHANG | WNOWAIT) == 0 || errno != ECHILD;
}
