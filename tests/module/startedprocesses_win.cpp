#include "startedprocesses.h"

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

} // namespace

StartedProcesses::StartedProcesses() : m_job(CreateJobObjectW(nullptr, nullptr))
{
    if (!m_job || !AssignProcessToJobObject(static_cast<HANDLE>(m_job), GetCurrentProcess()))
        return;
    m_startCount = processesHeld(m_job);
    m_watching = m_startCount > 0;
}

StartedProcesses::~StartedProcesses()
{
    // The program stays in the job, which ends with it.
    if (m_job)
        CloseHandle(static_cast<HANDLE>(m_job));
}

bool StartedProcesses::startedBesides(int ownChildren) const
{
    return processesHeld(m_job) - m_startCount != static_cast<unsigned long>(ownChildren);
}
