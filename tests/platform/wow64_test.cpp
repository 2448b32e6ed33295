// The Windows test run must look like a 32-bit process on 64-bit Windows, the setting the module
// is made for: a WOW64 process with a WOW64 system directory and the 32-bit view of the registry.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

std::wstring lowerCase(std::wstring text)
{
    for (wchar_t &c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

// A text value of HKEY_LOCAL_MACHINE, read in the given registry view; empty when it is missing.
std::wstring machineValue(const wchar_t *key, const wchar_t *name, REGSAM view)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | view, &handle) != ERROR_SUCCESS)
        return {};
    wchar_t buffer[MAX_PATH] = {};
    DWORD size = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    const LONG status =
        RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size);
    RegCloseKey(handle);
    return status == ERROR_SUCCESS && type == REG_SZ ? buffer : std::wstring();
}

TEST(Wow64Test, RunsAsA32BitProcessOn64BitWindows)
{
    BOOL wow64 = FALSE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_TRUE(wow64);
    EXPECT_EQ(sizeof(void *), 4u);
}

TEST(Wow64Test, HasAWow64SystemDirectory)
{
    wchar_t system[MAX_PATH] = {};
    wchar_t wow64[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
    ASSERT_GT(GetSystemWow64DirectoryW(wow64, MAX_PATH), 0u) << GetLastError();
    const std::wstring systemPath = lowerCase(system);
    const std::wstring wow64Path = lowerCase(wow64);
    EXPECT_EQ(systemPath.substr(systemPath.size() - 9), L"\\system32");
    EXPECT_EQ(wow64Path.substr(wow64Path.size() - 9), L"\\syswow64");
    const DWORD attributes = GetFileAttributesW(wow64);
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(Wow64Test, SeesThe32BitRegistryView)
{
    const wchar_t *key = L"Software\\Microsoft\\Windows\\CurrentVersion";
    const std::wstring own = machineValue(key, L"ProgramFilesDir", 0);
    const std::wstring view32 = machineValue(key, L"ProgramFilesDir", KEY_WOW64_32KEY);
    const std::wstring view64 = machineValue(key, L"ProgramFilesDir", KEY_WOW64_64KEY);
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own, view32);
    EXPECT_NE(own, view64);
    EXPECT_EQ(own, machineValue(key, L"ProgramFilesDir (x86)", KEY_WOW64_64KEY));
}

} // namespace
