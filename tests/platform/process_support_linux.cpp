/*
 * Sets variables as UTF-8 and holds a descriptor that survives exec, announced to the probe by its
 * decimal number.
 */
#include "process_support.h"

#include "formats/utf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace processtest {

void setEnvironment(const char *name, const std::u16string &value)
{
    setenv(name, formats::utf16ToUtf8(value).c_str(), 1);
}

InheritableFile::InheritableFile(const std::filesystem::path &path)
    : m_path(path), m_handle(open(path.c_str(), O_RDWR | O_CREAT, 0600)) // no O_CLOEXEC
{}

InheritableFile::~InheritableFile()
{
    // 0 is a valid descriptor, so only the negative result of a failed open means there is nothing
    // to close.
    if (m_handle >= 0)
        close(static_cast<int>(m_handle));
}

bool InheritableFile::isOpen() const
{
    return m_handle >= 0;
}

void InheritableFile::announce() const
{
    setEnvironment("PROBE_INHERITABLE", formats::utf8ToUtf16(std::to_string(m_handle)));
    setEnvironment("PROBE_INHERITABLE_PATH", m_path.u16string());
}

} // namespace processtest
