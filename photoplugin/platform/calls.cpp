#include "platform/calls.h"

#include "platform/debugoutput.h"
#include "platform/dynamiclibrary.h"
#include "platform/moduleinfo.h"
#include "platform/privilege.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/systemclock.h"
#include "platform/wow64directory.h"

namespace platform {

namespace {

// Never destroyed, so that module-wide objects can still reach the platform from their
// destructors while the module unloads.
Calls &backendCalls()
{
    static Calls *const backend = new Calls;
    return *backend;
}

Calls *g_current = nullptr;

} // namespace

Calls::~Calls() = default;

bool Calls::startProcess(const std::u16string &commandLine, const std::u16string &workingDirectory)
{
    return native::startProcess(commandLine, workingDirectory);
}

void Calls::writeDebugOutput(const std::u16string &text)
{
    native::writeDebugOutput(text);
}

std::u16string Calls::executablePath(std::size_t capacity)
{
    return native::executablePath(capacity);
}

std::u16string Calls::systemDirectory(std::size_t capacity)
{
    return native::systemDirectory(capacity);
}

bool Calls::setProcessPrivilege(const std::u16string &name, bool enable)
{
    return native::setProcessPrivilege(name, enable);
}

bool Calls::setSystemClock(std::int64_t msecsSinceEpoch)
{
    return native::setSystemClock(msecsSinceEpoch);
}

std::u16string Calls::readProfileString(const std::u16string &section, const std::u16string &key,
                                        std::size_t capacity, const std::u16string &path)
{
    return native::readProfileString(section, key, capacity, path);
}

std::u16string Calls::systemWow64Directory(std::size_t capacity, std::uint32_t &error)
{
    return native::systemWow64Directory(capacity, error);
}

LibraryHandle Calls::loadLibrary(const std::u16string &path)
{
    return native::loadLibrary(path);
}

LibraryEntry Calls::libraryEntry(LibraryHandle library, const char *name)
{
    return native::libraryEntry(library, name);
}

void Calls::freeLibrary(LibraryHandle library)
{
    native::freeLibrary(library);
}

Calls &calls()
{
    return g_current ? *g_current : backendCalls();
}

ScopedCalls::ScopedCalls(Calls &replacement) : m_previous(g_current)
{
    g_current = &replacement;
}

ScopedCalls::~ScopedCalls()
{
    g_current = m_previous;
}

} // namespace platform
