#include "startedprocesses.h"

#include <QProcess>
#include <QString>

#include <windows.h>

namespace {

// The processes the job has held, ended ones included; 0 when it cannot be read.
unsigned long processesHeld(void *job)
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
    if (!QueryInformationJobObject(static_cast<HANDLE>(job), JobObjectBasicAccountingInformation,
                                   &accounting, sizeof accounting, nullptr))
        return 0;
    return accounting.TotalProcesses;
}

// Starts this test program as the tests start theirs, to list no test, and waits for it.
bool runSelfListingNothing()
{
    wchar_t path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH)
        return false;
    QProcess self;
    self.start(QString::fromWCharArray(path, int(length)),
               {"--gtest_list_tests", "--gtest_filter=-*"});
    return self.waitForFinished(60000) && self.exitStatus() == QProcess::NormalExit &&
           self.exitCode() == 0;
}

} // namespace

StartedProcesses::StartedProcesses() : m_job(CreateJobObjectW(nullptr, nullptr))
{
    if (!m_job || !AssignProcessToJobObject(static_cast<HANDLE>(m_job), GetCurrentProcess()))
        return;
    // A console program started without a console may come with a console host of the system's
    // (wine gives each one); what one that starts nothing costs is counted once.
    const unsigned long before = processesHeld(m_job);
    if (before == 0 || !runSelfListingNothing())
        return;
    m_startCount = processesHeld(m_job);
    m_processesPerChild = m_startCount - before;
    m_watching = m_processesPerChild > 0;
}

StartedProcesses::~StartedProcesses()
{
    // The program stays in the job, which ends with it.
    if (m_job)
        CloseHandle(static_cast<HANDLE>(m_job));
}

bool StartedProcesses::startedBesides(int ownChildren) const
{
    return processesHeld(m_job) - m_startCount !=
           static_cast<unsigned long>(ownChildren) * m_processesPerChild;
}
