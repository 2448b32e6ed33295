#pragma once

#include "platform/dynamiclibrary.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// The platform operations whose use the module's behaviour defines. Module code reaches them
// only through calls(); a test installs its own implementation with ScopedCalls to observe or
// replace them. Each default implementation forwards to the backend in platform::native.
class Calls
{
public:
    virtual ~Calls();

    virtual bool startProcess(const std::u16string &commandLine,
                              const std::u16string &workingDirectory);
    virtual void writeDebugOutput(const std::u16string &text);
    virtual std::u16string executablePath(std::size_t capacity);
    virtual std::u16string systemDirectory(std::size_t capacity);
    virtual bool setProcessPrivilege(const std::u16string &name, bool enable);
    virtual bool setSystemClock(std::int64_t msecsSinceEpoch);

    // Profile (INI) files: native::readProfileString (profile.h).
    virtual std::u16string readProfileString(const std::u16string &section,
                                             const std::u16string &key, std::size_t capacity,
                                             const std::u16string &path);

    // The version library: where it lies, loading it and its entry points.
    virtual std::u16string systemWow64Directory(std::size_t capacity, std::uint32_t &error);
    virtual LibraryHandle loadLibrary(const std::u16string &path);
    virtual LibraryEntry libraryEntry(LibraryHandle library, const char *name);
    virtual void freeLibrary(LibraryHandle library);
};

// The implementation in use: the backend, unless a ScopedCalls is alive.
Calls &calls();

// Installs an implementation for its lifetime, restoring the previous one on destruction.
// Meant for tests; the module uses the platform from one thread at a time.
class ScopedCalls
{
public:
    explicit ScopedCalls(Calls &replacement);
    ~ScopedCalls();
    ScopedCalls(const ScopedCalls &) = delete;
    ScopedCalls &operator=(const ScopedCalls &) = delete;

private:
    Calls *m_previous;
};

} // namespace platform
