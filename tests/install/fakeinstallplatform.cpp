/*
 * Answers the platform calls of the install code from memory: tests set up registry values,
 * processes, files and failures, and the fake responds from them. Many calls append a line to
 * events, often before they can fail, so tests can check the order of attempts as well as the
 * results. Handles are numbers from one counter, kept in m_objects for processes and tokens and in
 * m_keys for registry keys until they are closed. Impersonation is one stored user id, which
 * decides whose thread token and registry hive are opened next.
 */
#include "fakeinstallplatform.h"

#include "formats/utf.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace testsupport {

using namespace platform;

namespace {

// processSessionId compares with this id before it looks at processes and then answers from
// ownSession, so an entry with id 77 in processes would not be asked for its session.
constexpr std::uint32_t kOwnProcessId = 77;

// Folds A to Z only. Registry keys and value names pass through here both when stored and when
// looked up, which makes the fake registry ignore their case.
std::u16string lower(std::u16string text)
{
    for (char16_t &c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
}

std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

std::string utf8(const std::u16string &text)
{
    return formats::utf16ToUtf8(text);
}

std::string hiveOfUser(std::uint32_t user)
{
    return "HKCU" + std::to_string(user);
}

// The binary form of S-1-5-user: revision 1, one sub-authority, the authority 5 in six bytes with
// the high byte first, then user in four bytes with the low byte first. User 258 ends in 2, 1, 0,
// 0. Distinct users therefore get distinct Sids.
Sid sidOf(std::uint32_t user)
{
    return {1,
            1,
            0,
            0,
            0,
            0,
            0,
            5,
            static_cast<std::uint8_t>(user),
            static_cast<std::uint8_t>(user >> 8),
            static_cast<std::uint8_t>(user >> 16),
            static_cast<std::uint8_t>(user >> 24)};
}

bool endsWith(const std::u16string &text, const std::u16string &end)
{
    // The size test comes first, since the subtraction after it would wrap for a text shorter than
    // end.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

// Lets tests write a path once, with a vertical bar for the separator of whichever platform they
// run on.
std::u16string nativePath(std::u16string text)
{
    std::replace(text.begin(), text.end(), u'|', kPathSeparator);
    return text;
}

// Creates the hive and the key when they are new, and replaces a value whose name differs only in
// letter case. Storing a value also makes the keys above it exist for openRegistryKey.
void FakeInstallPlatform::setValue(const std::string &hive, const std::u16string &key,
                                   const std::u16string &name, std::uint32_t type,
                                   std::vector<std::uint8_t> data)
{
    m_hives[hive][lower(key)][lower(name)] = Value{type, std::move(data)};
}

void FakeInstallPlatform::setString(const std::string &hive, const std::u16string &key,
                                    const std::u16string &name, const std::u16string &text,
                                    std::uint32_t type)
{
    std::vector<std::uint8_t> data;
    // Stores UTF-16 low byte first with its NUL, so "ab" takes 6 bytes: 61 00 62 00 00 00.
    for (char16_t c : text + u'\0') {
        data.push_back(static_cast<std::uint8_t>(c));
        data.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    setValue(hive, key, name, type, std::move(data));
}

std::vector<std::string>
FakeInstallPlatform::eventsStartingWith(const std::vector<std::string> &prefixes) const
{
    std::vector<std::string> found;
    for (const std::string &event : events)
        for (const std::string &prefix : prefixes)
            if (event.compare(0, prefix.size(), prefix) == 0) {
                found.push_back(event);
                // An event that matches several prefixes is listed once, and the order of events
                // is kept.
                break;
            }
    return found;
}

std::vector<std::string> FakeInstallPlatform::openObjects() const
{
    std::vector<std::string> open;
    // What is still in the maps has not been closed, so an empty result means that no handle
    // leaked. The number is a user id for a token and a process id for a process.
    for (const auto &[handle, object] : m_objects)
        open.push_back((object.token ? "token " : "process ") + std::to_string(object.id));
    for (const auto &[handle, key] : m_keys)
        open.push_back("key " + key.hive + (key.path.empty() ? "" : " " + utf8(key.path)));
    return open;
}

const FakeInstallPlatform::Process *FakeInstallPlatform::findProcess(std::uint32_t id) const
{
    for (const Process &process : processes)
        if (process.id == id)
            return &process;
    return nullptr;
}

Handle FakeInstallPlatform::addObject(bool token, std::uint32_t id)
{
    // The counter also serves addKey, so a registry handle passed where a process or token is
    // wanted is not mistaken for one in m_objects.
    const std::uintptr_t handle = m_nextHandle++;
    m_objects[handle] = Object{token, id};
    return static_cast<Handle>(handle);
}

RegistryHandle FakeInstallPlatform::addKey(const std::string &hive, const std::u16string &path)
{
    const std::uintptr_t handle = m_nextHandle++;
    m_keys[handle] = OpenKey{hive, path};
    return static_cast<RegistryHandle>(handle);
}

const FakeInstallPlatform::OpenKey *FakeInstallPlatform::findKey(RegistryHandle key) const
{
    const auto found = m_keys.find(static_cast<std::uintptr_t>(key));
    return found == m_keys.end() ? nullptr : &found->second;
}

std::u16string FakeInstallPlatform::wholeExecutablePath(std::size_t capacity)
{
    events.push_back("exe");
    EXPECT_EQ(capacity, kMaxPath);
    // The path must fit with its NUL: capacity - 1 characters pass, while capacity characters give
    // an empty result.
    if (!executable || executable->size() >= capacity)
        return {};
    return *executable;
}

bool FakeInstallPlatform::fileExists(const std::u16string &path)
{
    events.push_back("exists " + utf8(path));
    return files.count(path) != 0;
}

std::u16string FakeInstallPlatform::readProfileString(const std::u16string &section,
                                                      const std::u16string &key, std::size_t,
                                                      const std::u16string &path)
{
    events.push_back("profile " + utf8(path));
    if (profileReadThrows) {
        // Cleared first, so one read throws and the next one works.
        profileReadThrows = false;
        throw std::bad_alloc();
    }
    // The only profile entry the fake can answer. Section and key ignore letter case, while the
    // end of the path must match exactly.
    if (pdfStandalone && endsWith(path, nativePath(u"|cfgs|oem.ini")) &&
        lower(section) == u"support" && lower(key) == u"juxpdfstandalone")
        return *pdfStandalone;
    return {};
}

std::u16string FakeInstallPlatform::systemWow64Directory(std::size_t, std::uint32_t &error)
{
    error = formats::kErrorCallNotImplemented;
    return {};
}

std::u16string FakeInstallPlatform::systemDirectory(std::size_t)
{
    return {};
}

LibraryHandle FakeInstallPlatform::loadLibrary(const std::u16string &path)
{
    events.push_back("load library " + utf8(path));
    return nullptr;
}

formats::Win32Error FakeInstallPlatform::openRegistryKey(RegistryHandle root,
                                                         const std::u16string &subKey,
                                                         std::uint32_t access, RegistryKey &key)
{
    std::string hive;
    std::u16string base;
    if (root == kLocalMachine) {
        hive = "HKLM";
    } else if (root == kCurrentUser) {
        // kCurrentUser stays with the process's own user even during impersonation;
        // openCurrentUserRegistry is the call that follows the impersonated one.
        hive = hiveOfUser(kOwnUser);
    } else if (const OpenKey *open = findKey(root)) {
        hive = open->hive;
        base = open->path;
    } else {
        events.push_back("open null " + utf8(subKey) + " " + hex(access));
        return formats::kErrorInvalidHandle;
    }
    events.push_back("open " + hive + " " + utf8(subKey) + " " + hex(access));
    const std::u16string path = base.empty() ? lower(subKey) : base + u"\\" + lower(subKey);
    const auto &keys = m_hives[hive];
    // A parent key may have no entry of its own, so it also exists if a stored key lies below it.
    // The added backslash keeps "software\a" from being found through "software\ab".
    const bool exists = std::any_of(keys.begin(), keys.end(), [&](const auto &entry) {
        return entry.first == path || entry.first.compare(0, path.size() + 1, path + u"\\") == 0;
    });
    if (!exists)
        return formats::kErrorFileNotFound;
    key = RegistryKey(addKey(hive, path));
    return formats::kErrorSuccess;
}

formats::Win32Error FakeInstallPlatform::queryRegistryValue(RegistryHandle key,
                                                            const std::u16string &valueName,
                                                            void *data, std::uint32_t &size,
                                                            std::uint32_t &type)
{
    events.push_back("query " + utf8(valueName) + " " + std::to_string(size));
    const OpenKey *open = findKey(key);
    if (!open)
        return formats::kErrorInvalidHandle;
    const auto &values = m_hives[open->hive][open->path];
    const auto found = values.find(lower(valueName));
    if (found == values.end())
        return formats::kErrorFileNotFound;
    const Value &value = found->second;
    type = value.type;
    // For a buffer that is too small, size reports what is needed, type is already set and data
    // stays untouched. A 6-byte value asked for with size 4 gives size 6 and kErrorMoreData.
    if (value.data.size() > size) {
        size = static_cast<std::uint32_t>(value.data.size());
        return formats::kErrorMoreData;
    }
    std::memcpy(data, value.data.data(), value.data.size());
    size = static_cast<std::uint32_t>(value.data.size());
    return formats::kErrorSuccess;
}

formats::Win32Error FakeInstallPlatform::closeRegistryKey(RegistryHandle key)
{
    const OpenKey *open = findKey(key);
    if (!open) {
        ADD_FAILURE() << "closing a registry key that is not open";
        return formats::kErrorInvalidHandle;
    }
    // Recorded before the erase, which ends the entry that open points to.
    events.push_back("close " + open->hive);
    m_keys.erase(static_cast<std::uintptr_t>(key));
    return formats::kErrorSuccess;
}

formats::Win32Error FakeInstallPlatform::openCurrentUserRegistry(std::uint32_t access,
                                                                 RegistryKey &key)
{
    const std::string hive = hiveOfUser(m_impersonated.value_or(kOwnUser));
    events.push_back("current user " + hex(access) + " as " + hive);
    // Counts down, so a setting of 2 makes two calls fail and the third succeed. The event is
    // recorded for the failed calls too.
    if (currentUserOpenFailures > 0) {
        --currentUserOpenFailures;
        return formats::kErrorFileNotFound;
    }
    // The empty path stands for the root of the hive, which opens even when no values are stored
    // for the user.
    key = RegistryKey(addKey(hive, u""));
    return formats::kErrorSuccess;
}

formats::Win32Error FakeInstallPlatform::openThreadToken(std::uint32_t access, bool openAsSelf,
                                                         UniqueHandle &token)
{
    events.push_back("thread token " + hex(access) + (openAsSelf ? " as self" : ""));
    if (threadTokenError != formats::kErrorSuccess)
        return threadTokenError;
    token = UniqueHandle(addObject(true, m_impersonated.value_or(kOwnUser)));
    return formats::kErrorSuccess;
}

formats::Win32Error FakeInstallPlatform::openCurrentProcessToken(std::uint32_t access,
                                                                 UniqueHandle &token)
{
    events.push_back("own token " + hex(access));
    if (!ownTokenOpens)
        return formats::kErrorAccessDenied;
    token = UniqueHandle(addObject(true, kOwnUser));
    return formats::kErrorSuccess;
}

formats::Win32Error FakeInstallPlatform::openProcessToken(Handle process, std::uint32_t access,
                                                          UniqueHandle &token)
{
    const auto object = m_objects.find(static_cast<std::uintptr_t>(process));
    if (object == m_objects.end() || object->second.token)
        return formats::kErrorInvalidHandle;
    // openProcess gives handles only for ids in processes, so an entry is found here as long as
    // tests keep it there while the handle is open.
    const Process *found = findProcess(object->second.id);
    events.push_back("process token " + std::to_string(found->id) + " " + hex(access));
    if (!found->tokenOpens)
        return formats::kErrorAccessDenied;
    token = UniqueHandle(addObject(true, found->user));
    return formats::kErrorSuccess;
}

formats::Win32Error FakeInstallPlatform::tokenUser(Handle token, Sid &user)
{
    const auto object = m_objects.find(static_cast<std::uintptr_t>(token));
    if (object == m_objects.end() || !object->second.token)
        return formats::kErrorInvalidHandle;
    events.push_back("token user " + std::to_string(object->second.id));
    if (tokenUserFails)
        return formats::kErrorInvalidSid;
    user = sidOf(object->second.id);
    return formats::kErrorSuccess;
}

bool FakeInstallPlatform::equalSids(const Sid &a, const Sid &b)
{
    // Two empty Sids are unequal, so two failed lookups are not taken for the same user.
    return !a.empty() && a == b;
}

formats::Win32Error FakeInstallPlatform::impersonateLoggedOnUser(Handle token)
{
    const auto object = m_objects.find(static_cast<std::uintptr_t>(token));
    if (object == m_objects.end() || !object->second.token)
        return formats::kErrorInvalidHandle;
    events.push_back("impersonate " + std::to_string(object->second.id));
    // A configured error leaves the current user as it was. On success the change lasts until
    // revertToSelf or the next impersonation.
    if (impersonateError == formats::kErrorSuccess)
        m_impersonated = object->second.id;
    return impersonateError;
}

formats::Win32Error FakeInstallPlatform::revertToSelf()
{
    events.push_back("revert");
    m_impersonated.reset();
    return formats::kErrorSuccess;
}

std::uint32_t FakeInstallPlatform::currentProcessId()
{
    return kOwnProcessId;
}

formats::Win32Error FakeInstallPlatform::processSessionId(std::uint32_t processId,
                                                          std::uint32_t &sessionId)
{
    events.push_back("session " + std::to_string(processId));
    std::optional<std::uint32_t> session;
    if (processId == kOwnProcessId)
        session = ownSession;
    else if (const Process *process = findProcess(processId))
        session = process->session;
    // Nothing is set for an id that is neither this process's nor in processes, and sessionId is
    // then left alone.
    if (!session)
        return formats::kErrorInvalidParameter;
    sessionId = *session;
    return formats::kErrorSuccess;
}

formats::Win32Error FakeInstallPlatform::listProcesses(std::vector<ProcessEntry> &list)
{
    events.push_back("list");
    if (listFails)
        return formats::kErrorAccessDenied;
    // Reached only on success, so a failure leaves the caller's list as it was. This process is
    // listed only if a test added it to processes.
    list.clear();
    for (const Process &process : processes)
        list.push_back({process.id, process.exeFile});
    return formats::kErrorSuccess;
}

formats::Win32Error FakeInstallPlatform::openProcess(std::uint32_t processId, std::uint32_t access,
                                                     bool inheritHandle, UniqueHandle &process)
{
    events.push_back("open process " + std::to_string(processId) + " " + hex(access) +
                     (inheritHandle ? " inheritable" : ""));
    const Process *found = findProcess(processId);
    // An unknown id and a refused open give different errors, as with OpenProcess: invalid
    // parameter for the one, access denied for the other.
    if (!found)
        return formats::kErrorInvalidParameter;
    if (!found->opens)
        return formats::kErrorAccessDenied;
    process = UniqueHandle(addObject(false, processId));
    return formats::kErrorSuccess;
}

formats::Win32Error FakeInstallPlatform::closeHandle(Handle handle)
{
    const auto object = m_objects.find(static_cast<std::uintptr_t>(handle));
    if (object == m_objects.end()) {
        ADD_FAILURE() << "closing a handle that is not open";
        return formats::kErrorInvalidHandle;
    }
    // Recorded before the erase, while object still refers to an entry.
    events.push_back((object->second.token ? "close token " : "close process ") +
                     std::to_string(object->second.id));
    m_objects.erase(object);
    return formats::kErrorSuccess;
}

} // namespace testsupport
