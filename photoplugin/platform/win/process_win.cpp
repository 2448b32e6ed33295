#include "platform/process.h"

#include "platform/win/support_win.h"

#include <windows.h>

#include <vector>

namespace platform::native {

bool startProcess(const std::u16string &commandLine, const std::vector<std::u16string> &,
                  const std::u16string &workingDirectory)
{
    // Stated here too: a longer line is not refused by every implementation of CreateProcessW.
    if (commandLine.size() >= kMaxCommandLine)
        return false;
    // CreateProcessW would read the line only up to a NUL.
    if (commandLine.find(u'\0') != std::u16string::npos)
        return false;
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    ZeroMemory(&info, sizeof info);
    // CreateProcessW may write into the command line, so it gets a modifiable copy.
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(L'\0');
    const wchar_t *directory = workingDirectory.empty() ? nullptr : wide(workingDirectory);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        directory, &startup, &info))
        return false;
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return true;
}

} // namespace platform::native
