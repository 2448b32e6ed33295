/*
 * Lists processes and gives their ids, sessions and handles; an id from listProcesses can go on to
 * openProcess or processSessionId. The calls that can fail write their result only on success and
 * otherwise return the system's error code.
 */
#include "platform/processtable.h"

#include "platform/win/support_win.h"

// windows.h first: the other SDK headers rely on it.
#include <windows.h>

#include <tlhelp32.h>

namespace platform::native {

std::uint32_t currentProcessId()
{
    return GetCurrentProcessId();
}

formats::Win32Error processSessionId(std::uint32_t processId, std::uint32_t &sessionId)
{
    DWORD session = 0;
    if (!ProcessIdToSessionId(processId, &session))
        return static_cast<formats::Win32Error>(GetLastError());
    sessionId = session;
    return formats::kErrorSuccess;
}

formats::Win32Error listProcesses(std::vector<ProcessEntry> &processes)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return static_cast<formats::Win32Error>(GetLastError());
    std::vector<ProcessEntry> found;
    PROCESSENTRY32W entry;
    ZeroMemory(&entry, sizeof entry);
    // Process32FirstW fails unless dwSize holds the structure's size.
    entry.dwSize = sizeof entry;
    BOOL more = Process32FirstW(snapshot, &entry);
    while (more) {
        found.push_back({entry.th32ProcessID, utf16(entry.szExeFile)});
        more = Process32NextW(snapshot, &entry);
    }
    // Read before CloseHandle, which could overwrite the thread's last error.
    const DWORD end = GetLastError();
    CloseHandle(snapshot);
    // ERROR_NO_MORE_FILES is the normal end of the walk; any other code means it broke off, and
    // the partial list is dropped.
    if (end != ERROR_NO_MORE_FILES)
        return static_cast<formats::Win32Error>(end);
    processes = std::move(found);
    return formats::kErrorSuccess;
}

// The caller owns the opened handle and must close it.
formats::Win32Error openProcess(std::uint32_t processId, std::uint32_t access, bool inheritHandle,
                                Handle &process)
{
    const HANDLE opened = OpenProcess(access, inheritHandle ? TRUE : FALSE, processId);
    if (!opened)
        return static_cast<formats::Win32Error>(GetLastError());
    process = static_cast<Handle>(reinterpret_cast<std::uintptr_t>(opened));
    return formats::kErrorSuccess;
}

} // namespace platform::native
