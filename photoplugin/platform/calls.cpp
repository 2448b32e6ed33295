/*
 * Gives the module one object through which it reaches the operating system, and lets that object
 * be replaced for a time. Callers get the current object from calls(); its methods pass their
 * arguments to the functions in native and return the results, giving newly opened handles an
 * owner on the way. A ScopedCalls puts another object in place, with a Qt counterpart if one is
 * given, and its destructor restores what was there before. A generation number rises at each
 * change, so that code can notice that the object may be a different one.
 */
#include "platform/calls.h"

#include "platform/cmdline.h"
#include "platform/debugoutput.h"
#include "platform/dynamiclibrary.h"
#include "platform/fileexists.h"
#include "platform/moduleinfo.h"
#include "platform/privilege.h"
#include "platform/process.h"
#include "platform/processend.h"
#include "platform/profile.h"
#include "platform/systemclock.h"
#include "platform/wow64directory.h"

#include <atomic>
#include <new>

namespace platform {

namespace {

// Never destroyed, so that module-wide objects can still reach the platform from their
// destructors while the module unloads. It lives in the module's own static storage rather than
// on the heap, so its memory goes with the module's image when a host unloads the module: a host
// that unloads and loads the module again leaks nothing.
Calls &backendCalls()
{
    // A plain byte array has no alignment guarantee of its own, so alignas is what makes the
    // placement new below valid.
    alignas(Calls) static unsigned char storage[sizeof(Calls)];
    // Built on first use, and once even if several threads arrive together. Only the pointer is a
    // static object with a lifetime here, so no destructor call is registered for the Calls it
    // points to.
    static Calls *const backend = new (storage) Calls;
    return *backend;
}

// Null means that the native backend is in use. Both pointers are constant-initialised, so calls()
// already works from static initialisers of other source files, whatever their order. They are
// plain pointers without a lock: a replacement must not be installed or removed while another
// thread may be reading them.
Calls *g_current = nullptr;
QtCalls *g_currentQt = nullptr;
std::atomic<std::uint32_t> g_generation{0};

} // namespace

Calls::~Calls() = default;

bool Calls::startProcess(const std::u16string &commandLine,
                         const std::vector<std::u16string> &arguments,
                         const std::u16string &workingDirectory)
{
    // The native:: qualifier is needed here and in the methods below: inside the class the bare
    // name would find the method itself and call it again without end.
    return native::startProcess(commandLine, arguments, workingDirectory);
}

std::vector<std::u16string> Calls::splitCommandLine(std::u16string_view text)
{
    return native::splitCommandLine(text);
}

void Calls::writeDebugOutput(const std::u16string &text)
{
    native::writeDebugOutput(text);
}

void Calls::writeTrace(const std::u16string &text)
{
    native::writeTrace(text);
}

bool Calls::traceRequested()
{
    return native::traceRequested();
}

std::u16string Calls::executablePath(std::size_t capacity)
{
    return native::executablePath(capacity);
}

std::u16string Calls::wholeExecutablePath(std::size_t capacity)
{
    return native::wholeExecutablePath(capacity);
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

std::int64_t Calls::latestSystemClockMsecs()
{
    return native::latestSystemClockMsecs();
}

void Calls::endProcess(int status)
{
    native::endProcess(status);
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

std::u16string Calls::ownLibraryDirectory()
{
    return native::ownLibraryDirectory();
}

LibraryHandle Calls::loadPermanentLibrary(const std::u16string &path)
{
    return native::loadPermanentLibrary(path);
}

LibraryEntry Calls::libraryEntry(LibraryHandle library, const char *name)
{
    return native::libraryEntry(library, name);
}

void Calls::freeLibrary(LibraryHandle library)
{
    native::freeLibrary(library);
}

formats::Win32Error Calls::openRegistryKey(RegistryHandle root, const std::u16string &subKey,
                                           std::uint32_t access, RegistryKey &key)
{
    // The native call writes to a local raw handle, and key takes it over only on success. After a
    // failure key still holds what it held before, and the error code is the only result.
    RegistryHandle opened = kNullRegistryHandle;
    const formats::Win32Error error = native::openRegistryKey(root, subKey, access, opened);
    if (error == formats::kErrorSuccess)
        key = RegistryKey(opened);
    return error;
}

formats::Win32Error Calls::queryRegistryValue(RegistryHandle key, const std::u16string &valueName,
                                              void *data, std::uint32_t &size, std::uint32_t &type)
{
    return native::queryRegistryValue(key, valueName, data, size, type);
}

formats::Win32Error Calls::closeRegistryKey(RegistryHandle key)
{
    return native::closeRegistryKey(key);
}

formats::Win32Error Calls::openCurrentUserRegistry(std::uint32_t access, RegistryKey &key)
{
    RegistryHandle opened = kNullRegistryHandle;
    const formats::Win32Error error = native::openCurrentUserRegistry(access, opened);
    if (error == formats::kErrorSuccess)
        key = RegistryKey(opened);
    return error;
}

namespace {

// Runs a native open and, on success, hands the handle it gave to owner.
template <typename Open> formats::Win32Error openInto(UniqueHandle &owner, Open open)
{
    // The same rule as for registry keys: owner changes only when open reports success, so a
    // failed open cannot replace a handle the caller already holds.
    Handle opened = kNullHandle;
    const formats::Win32Error error = open(opened);
    if (error == formats::kErrorSuccess)
        owner = UniqueHandle(opened);
    return error;
}

} // namespace

formats::Win32Error Calls::openThreadToken(std::uint32_t access, bool openAsSelf,
                                           UniqueHandle &token)
{
    // Capturing by reference is sound because openInto calls the lambda before it returns and does
    // not keep it.
    return openInto(
        token, [&](Handle &opened) { return native::openThreadToken(access, openAsSelf, opened); });
}

formats::Win32Error Calls::openCurrentProcessToken(std::uint32_t access, UniqueHandle &token)
{
    return openInto(
        token, [&](Handle &opened) { return native::openCurrentProcessToken(access, opened); });
}

formats::Win32Error Calls::openProcessToken(Handle process, std::uint32_t access,
                                            UniqueHandle &token)
{
    // process is passed on as a raw handle and gets no owner here; only the newly opened token
    // does.
    return openInto(
        token, [&](Handle &opened) { return native::openProcessToken(process, access, opened); });
}

formats::Win32Error Calls::tokenUser(Handle token, Sid &user)
{
    return native::tokenUser(token, user);
}

bool Calls::equalSids(const Sid &a, const Sid &b)
{
    return native::equalSids(a, b);
}

formats::Win32Error Calls::impersonateLoggedOnUser(Handle token)
{
    return native::impersonateLoggedOnUser(token);
}

formats::Win32Error Calls::revertToSelf()
{
    return native::revertToSelf();
}

std::uint32_t Calls::currentProcessId()
{
    return native::currentProcessId();
}

formats::Win32Error Calls::processSessionId(std::uint32_t processId, std::uint32_t &sessionId)
{
    return native::processSessionId(processId, sessionId);
}

formats::Win32Error Calls::listProcesses(std::vector<ProcessEntry> &processes)
{
    return native::listProcesses(processes);
}

formats::Win32Error Calls::openProcess(std::uint32_t processId, std::uint32_t access,
                                       bool inheritHandle, UniqueHandle &process)
{
    return openInto(process, [&](Handle &opened) {
        return native::openProcess(processId, access, inheritHandle, opened);
    });
}

formats::Win32Error Calls::closeHandle(Handle handle)
{
    return native::closeHandle(handle);
}

bool Calls::fileExists(const std::u16string &path)
{
    return native::fileExists(path);
}

Calls &calls()
{
    // Looked up anew at each call, so a caller that keeps the reference does not notice a later
    // replacement. The backend is not built as long as a replacement is in place.
    return g_current ? *g_current : backendCalls();
}

std::uint32_t callsGeneration()
{
    // Meant for comparison with a number taken earlier: a different one says that a replacement
    // was installed or removed in between, even if the same object is current again.
    return g_generation.load();
}

QtCalls *installedQtCalls()
{
    // Null unless a ScopedCalls with a Qt part is in effect. One without a Qt part, nested inside
    // it, leaves the outer Qt object current.
    return g_currentQt;
}

// Both pointers are saved before either changes, also when only one is replaced, so that the
// destructor can restore them without knowing which constructor ran. Only the address of
// replacement is kept: the object must outlive this scope.
ScopedCalls::ScopedCalls(Calls &replacement) : m_previous(g_current), m_previousQt(g_currentQt)
{
    g_current = &replacement;
    ++g_generation;
}

ScopedCalls::ScopedCalls(Calls &replacement, QtCalls &qtReplacement) : ScopedCalls(replacement)
{
    // The delegated constructor has already saved the earlier Qt pointer, so it can be overwritten
    // here.
    g_currentQt = &qtReplacement;
}

// Scopes must end in the reverse order of their creation, since each restores what it found. With
// A installed and then B, ending B brings back A and ending A brings back null, while the
// generation goes from 0 through 1, 2 and 3 to 4 and does not return to an earlier value.
ScopedCalls::~ScopedCalls()
{
    g_current = m_previous;
    g_currentQt = m_previousQt;
    ++g_generation;
}

} // namespace platform
