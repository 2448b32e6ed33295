// Started by the process tests: records its command line as received and as split, its working
// directory, whether it holds the announced inheritable handle, and whether it has a console and
// a console window, in the file named by PROBE_RECORD, one item a line (see process_support.h).
#include "formats/utf.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

std::string utf8(const wchar_t *text)
{
    return formats::utf16ToUtf8(reinterpret_cast<const char16_t *>(text));
}

std::wstring environment(const wchar_t *name)
{
    wchar_t value[32768];
    const DWORD length = GetEnvironmentVariableW(name, value, 32768);
    return length > 0 && length < 32768 ? std::wstring(value, length) : std::wstring();
}

bool identify(HANDLE file, BY_HANDLE_FILE_INFORMATION &info)
{
    return file && file != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file, &info);
}

// Whether the handle value in PROBE_INHERITABLE is open on the file PROBE_INHERITABLE_PATH.
bool holdsAnnouncedHandle()
{
    const std::wstring number = environment(L"PROBE_INHERITABLE");
    const std::wstring path = environment(L"PROBE_INHERITABLE_PATH");
    if (number.empty() || path.empty())
        return false;
    const HANDLE held = reinterpret_cast<HANDLE>(std::stoll(number));
    const HANDLE named = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION heldInfo{};
    BY_HANDLE_FILE_INFORMATION namedInfo{};
    const bool same = identify(held, heldInfo) && identify(named, namedInfo) &&
                      heldInfo.dwVolumeSerialNumber == namedInfo.dwVolumeSerialNumber &&
                      heldInfo.nFileIndexHigh == namedInfo.nFileIndexHigh &&
                      heldInfo.nFileIndexLow == namedInfo.nFileIndexLow;
    if (named != INVALID_HANDLE_VALUE)
        CloseHandle(named);
    return same;
}

} // namespace

int main()
{
    const std::wstring record = environment(L"PROBE_RECORD");
    if (record.empty())
        return 2;
    std::string text = "line=" + utf8(GetCommandLineW()) + "\n";
    int count = 0;
    if (LPWSTR *arguments = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            text += "arg=" + utf8(arguments[i]) + "\n";
        LocalFree(arguments);
    }
    wchar_t directory[MAX_PATH] = {};
    if (GetCurrentDirectoryW(MAX_PATH, directory))
        text += "cwd=" + utf8(directory) + "\n";
    text += std::string("inherited=") + (holdsAnnouncedHandle() ? "1" : "0") + "\n";
    DWORD mode = 0;
    const bool console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
    text += std::string("console=") + (console ? "1" : "0") + "\n";
    text += std::string("window=") + (GetConsoleWindow() ? "1" : "0") + "\n";

    const std::wstring temporary = record + L".part";
    const HANDLE out = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return 3;
    DWORD written = 0;
    const bool ok = WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(out);
    // The test waits for the finished record.
    return ok && MoveFileExW(temporary.c_str(), record.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 4;
}
