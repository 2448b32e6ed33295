/*
 * Runs the program with CreateProcessW, which takes one command line instead of an argument list,
 * so each argument is quoted and joined first. Output goes to an inheritable file handle, and
 * variables of the run are merged into a copy of this process's environment. The result is read
 * from the file after the wait.
 */
#include "support/runprogram.h"

#include <windows.h>

#include <cwchar>
#include <map>

namespace testsupport {

namespace {

// One argument quoted for the C run-time's splitter: backslashes before a quote doubled.
std::wstring quoted(const std::wstring &argument)
{
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character shows their meaning: before a quote n
        // of them become 2n + 1, the last one escaping the quote, so a\"b turns into a\\\"b;
        // before anything else they stay as they are.
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

std::wstring wide(const std::string &utf8)
{
    return std::filesystem::u8path(utf8).wstring();
}

// Names of variables compared as Windows compares them, without regard to letter case.
struct NameOrder
{
    bool operator()(const std::wstring &a, const std::wstring &b) const
    {
        return _wcsicmp(a.c_str(), b.c_str()) < 0;
    }
};

// This process's environment with the run's variables set, as a block for CreateProcessW.
std::wstring environmentBlock(const ProgramRun &run)
{
    std::map<std::wstring, std::wstring, NameOrder> variables;
    if (wchar_t *const strings = GetEnvironmentStringsW()) {
        for (const wchar_t *entry = strings; *entry; entry += wcslen(entry) + 1) {
            const std::wstring text(entry);
            // Entries such as "=C:=C:\dir" start with their separator.
            const std::size_t equals = text.find(L'=', 1);
            if (equals != std::wstring::npos)
                variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
        FreeEnvironmentStringsW(strings);
    }
    // Comes second so that the run's values win; a name that differs only in case replaces the
    // value and keeps the existing spelling.
    for (const auto &[name, value] : run.environment)
        variables[wide(name)] = wide(value);
    std::wstring block;
    for (const auto &[name, value] : variables)
        block += name + L'=' + value + L'\0';
    // Each entry ends with its own zero, and one more ends the block.
    return block + L'\0';
}

} // namespace

ProgramResult runProgram(const ProgramRun &run)
{
    std::wstring line = quoted(run.program.wstring());
    for (const std::string &argument : run.arguments)
        line += L" " + quoted(wide(argument));
    HANDLE file = INVALID_HANDLE_VALUE;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!run.output.empty()) {
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        file = CreateFileW(run.output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return {};
        startup.dwFlags = STARTF_USESTDHANDLES;
        // STARTF_USESTDHANDLES covers all three handles, so the input must be passed on too.
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = file;
        startup.hStdError = file;
    }
    // Stays empty without variables of the run; the null pointer passed then lets the child
    // inherit this process's environment.
    std::wstring environment;
    if (!run.environment.empty())
        environment = environmentBlock(run);
    DWORD flags = CREATE_NO_WINDOW;
    if (!environment.empty())
        flags |= CREATE_UNICODE_ENVIRONMENT;
    PROCESS_INFORMATION info{};
    // With no application name the program is taken from the start of line, which must be writable
    // because CreateProcessW may change it.
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags,
                                        environment.empty() ? nullptr : environment.data(), nullptr,
                                        &startup, &info);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    ProgramResult result;
    if (!started)
        return result;
    DWORD status = static_cast<DWORD>(-1);
    if (WaitForSingleObject(info.hProcess, 60000) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(info.hProcess, &status))
        status = static_cast<DWORD>(-1);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    result.status = static_cast<int>(status);
    result.output = outputOf(run);
    return result;
}

} // namespace testsupport
