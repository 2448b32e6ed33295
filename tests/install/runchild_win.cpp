/*
 * Builds one command line from the arguments, starts the program with its output and errors going
 * to the file, and waits for its exit status. The quoting matters because Windows passes a single
 * string, which the child splits again.
 */
#include "runchild.h"

#include <windows.h>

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
        // Backslashes count only before a quote: there n become 2n + 1, the last one escaping the
        // quote, so \" turns into \\\". Elsewhere they stay as they are.
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    // Doubled, or the last one would escape the closing quote.
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

} // namespace

int runChild(const std::filesystem::path &program, const std::vector<std::string> &arguments,
             const std::filesystem::path &output)
{
    std::wstring line = quoted(program.wstring());
    for (const std::string &argument : arguments)
        line += L" " + quoted(std::filesystem::u8path(argument).wstring());
    // The child can only write to the file if its handle is inheritable.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const HANDLE file = CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inheritable,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = file;
    startup.hStdError = file;
    PROCESS_INFORMATION info{};
    // CreateProcessW may write to the command line, so it gets the string's own buffer.
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &info);
    CloseHandle(file);
    if (!started)
        return -1;
    DWORD status = static_cast<DWORD>(-1);
    if (WaitForSingleObject(info.hProcess, 60000) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(info.hProcess, &status))
        status = static_cast<DWORD>(-1);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return static_cast<int>(status);
}

} // namespace testsupport
