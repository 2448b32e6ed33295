/*
 * Sets variables through the wide Windows call and holds a file handle marked inheritable,
 * announced by its decimal value, which is the same in a child that inherits it.
 */
#include "process_support.h"

#include <windows.h>

namespace processtest {

void setEnvironment(const char *name, const std::u16string &value)
{
    std::wstring wideName;
    // Widening char by char is right only for ASCII names, which the callers pass.
    for (const char *c = name; *c; ++c)
        wideName += static_cast<wchar_t>(*c);
    SetEnvironmentVariableW(wideName.c_str(), reinterpret_cast<LPCWSTR>(value.c_str()));
}

InheritableFile::InheritableFile(const std::filesystem::path &path) : m_path(path), m_handle(0)
{
    // The TRUE is bInheritHandle; without it no child could receive the handle, however it was
    // started.
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    &inheritable, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // INVALID_HANDLE_VALUE is not stored, so 0 stays the one mark of a failed open that isOpen and
    // the destructor test.
    if (file != INVALID_HANDLE_VALUE)
        m_handle = reinterpret_cast<std::intptr_t>(file);
}

InheritableFile::~InheritableFile()
{
    if (m_handle)
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}

bool InheritableFile::isOpen() const
{
    return m_handle != 0;
}

void InheritableFile::announce() const
{
    std::u16string number;
    for (const char digit : std::to_string(m_handle))
        number += static_cast<char16_t>(digit);
    setEnvironment("PROBE_INHERITABLE", number);
    setEnvironment("PROBE_INHERITABLE_PATH", m_path.u16string());
}

} // namespace processtest
