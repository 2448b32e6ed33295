#pragma once

#include "platform/dynamiclibrary.h"
#include "platform/handle.h"
#include "platform/processtable.h"
#include "platform/registry.h"
#include "platform/token.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class QtCalls;

// The platform operations whose use the module's behaviour defines. Module code reaches them
// only through calls(); a test installs its own implementation with ScopedCalls to observe or
// replace them. Each default implementation forwards to the backend in platform::native.
class Calls
{
public:
    virtual ~Calls();

    // commandLine and the arguments it was joined from (native::startProcess, process.h).
    virtual bool startProcess(const std::u16string &commandLine,
                              const std::vector<std::u16string> &arguments,
                              const std::u16string &workingDirectory);
    // The platform's command-line splitter: native::splitCommandLine (cmdline.h).
    virtual std::vector<std::u16string> splitCommandLine(std::u16string_view text);
    virtual void writeDebugOutput(const std::u16string &text);
    // A diagnostic line shown only on request (native::writeTrace, debugoutput.h).
    virtual void writeTrace(const std::u16string &text);
    // True when trace lines are shown (native::traceRequested), so that work done only for a
    // trace can be left out otherwise.
    virtual bool traceRequested();
    virtual std::u16string executablePath(std::size_t capacity);
    virtual std::u16string wholeExecutablePath(std::size_t capacity);
    virtual std::u16string systemDirectory(std::size_t capacity);
    virtual bool setProcessPrivilege(const std::u16string &name, bool enable);
    virtual bool setSystemClock(std::int64_t msecsSinceEpoch);
    // The latest time the system's clock takes: native::latestSystemClockMsecs (systemclock.h).
    virtual std::int64_t latestSystemClockMsecs();
    // Ends the process with status (native::endProcess, processend.h). The default never
    // returns; a replacement that does lets its caller go on as after any other call.
    virtual void endProcess(int status);

    // Profile (INI) files: native::readProfileString (profile.h).
    virtual std::u16string readProfileString(const std::u16string &section,
                                             const std::u16string &key, std::size_t capacity,
                                             const std::u16string &path);

    // The version library: where it lies, loading it and its entry points.
    virtual std::u16string systemWow64Directory(std::size_t capacity, std::uint32_t &error);
    virtual LibraryHandle loadLibrary(const std::u16string &path);
    // The meta-type library: the folder it lies in and its load for the rest of the process
    // (native::ownLibraryDirectory, moduleinfo.h; native::loadPermanentLibrary).
    virtual std::u16string ownLibraryDirectory();
    virtual LibraryHandle loadPermanentLibrary(const std::u16string &path);
    virtual LibraryEntry libraryEntry(LibraryHandle library, const char *name);
    virtual void freeLibrary(LibraryHandle library);

    // Registry, access tokens, sessions, processes and files: the contracts are those of the
    // platform::native functions of the same names; handles come wrapped in their owners.
    virtual formats::Win32Error openRegistryKey(RegistryHandle root, const std::u16string &subKey,
                                                std::uint32_t access, RegistryKey &key);
    virtual formats::Win32Error queryRegistryValue(RegistryHandle key,
                                                   const std::u16string &valueName, void *data,
                                                   std::uint32_t &size, std::uint32_t &type);
    virtual formats::Win32Error closeRegistryKey(RegistryHandle key);
    virtual formats::Win32Error openCurrentUserRegistry(std::uint32_t access, RegistryKey &key);
    virtual formats::Win32Error openThreadToken(std::uint32_t access, bool openAsSelf,
                                                UniqueHandle &token);
    virtual formats::Win32Error openCurrentProcessToken(std::uint32_t access, UniqueHandle &token);
    virtual formats::Win32Error openProcessToken(Handle process, std::uint32_t access,
                                                 UniqueHandle &token);
    virtual formats::Win32Error tokenUser(Handle token, Sid &user);
    virtual bool equalSids(const Sid &a, const Sid &b);
    virtual formats::Win32Error impersonateLoggedOnUser(Handle token);
    virtual formats::Win32Error revertToSelf();
    virtual std::uint32_t currentProcessId();
    virtual formats::Win32Error processSessionId(std::uint32_t processId, std::uint32_t &sessionId);
    virtual formats::Win32Error listProcesses(std::vector<ProcessEntry> &processes);
    virtual formats::Win32Error openProcess(std::uint32_t processId, std::uint32_t access,
                                            bool inheritHandle, UniqueHandle &process);
    virtual formats::Win32Error closeHandle(Handle handle);
    virtual bool fileExists(const std::u16string &path);
};

// The implementation in use: the backend, unless a ScopedCalls is alive.
Calls &calls();

// Counts the installations and removals of implementations. The state the module keeps for the
// rest of its load (the install-root setting once found, the photo-host flag) notes the
// generation it was filled in and counts as empty in any other, so that every implementation
// installed starts from the state of a freshly loaded module. Without ScopedCalls it never
// changes.
std::uint32_t callsGeneration();

// Installs an implementation for its lifetime, restoring the previous one on destruction; the
// one place where a test replaces the platform, for the calls on Qt's objects (qtcalls.h) too.
// Meant for tests; installing and removing happen while no other thread uses the platform.
class ScopedCalls
{
public:
    explicit ScopedCalls(Calls &replacement);
    ScopedCalls(Calls &replacement, QtCalls &qtReplacement);
    ~ScopedCalls();
    ScopedCalls(const ScopedCalls &) = delete;
    ScopedCalls &operator=(const ScopedCalls &) = delete;

private:
    Calls *m_previous;
    QtCalls *m_previousQt;
};

// The implementation of the calls on Qt's objects installed by a ScopedCalls, or null for the
// backend's; qtCalls() (qtcalls.h) answers it.
QtCalls *installedQtCalls();

} // namespace platform
