#pragma once

#include "platform/handle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// One running process as a snapshot lists it.
struct ProcessEntry
{
    std::uint32_t processId = 0;
    std::u16string exeFile; // the file name of its executable, without directory
};

// The session of a process that has none (an unset login session on Linux).
constexpr std::uint32_t kNoSession = 0xFFFFFFFF;

// Access rights of a process open.
constexpr std::uint32_t kProcessQueryInformation = 0x0400;
constexpr std::uint32_t kSynchronize = 0x00100000;

namespace native {

// The identifier of the calling process (GetCurrentProcessId; Linux: getpid).
std::uint32_t currentProcessId();

// The Windows session of a process (ProcessIdToSessionId). Sets sessionId only on success;
// kErrorInvalidParameter for no such process. Linux: the process's login session
// (/proc/PID/sessionid); an unset session, or a kernel that keeps none, is kNoSession.
formats::Win32Error processSessionId(std::uint32_t processId, std::uint32_t &sessionId);

// The running processes in snapshot order (CreateToolhelp32Snapshot with TH32CS_SNAPPROCESS,
// Process32FirstW, Process32NextW, the snapshot closed on every path). Replaces processes only
// on success. Linux: the processes of /proc in ascending id order, each named by its command
// name (/proc/PID/comm: the file name it was started from, cut to 15 bytes, unless the process
// renamed itself, as wine names a Windows program after its executable), whoever asks.
formats::Win32Error listProcesses(std::vector<ProcessEntry> &processes);

// Opens a process (OpenProcess). Sets process only on success; kErrorInvalidParameter for no
// such process, kErrorAccessDenied when it may not be opened. Linux: the handle stays bound to
// that process; opening it needs the right to read it (as reading /proc/PID/environ does: the
// same user, or the privilege to trace it); the access mask is not checked.
formats::Win32Error openProcess(std::uint32_t processId, std::uint32_t access, bool inheritHandle,
                                Handle &process);

} // namespace native

} // namespace platform
