#pragma once

// A whole made-up machine for the locator: an executable path, files, registry hives of two
// users and the machine, processes in sessions with their users, and the calling thread's
// impersonation. Nothing reaches the real system. Every call is written to one event log in
// the order it happens, so tests see which reads happened, under whom and in which view.

#include "platform/calls.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

// text with every "|" replaced by the platform's path separator.
std::u16string nativePath(std::u16string text);

class FakeInstallPlatform : public platform::Calls
{
public:
    static constexpr std::uint32_t kOwnUser = 1000;
    static constexpr std::uint32_t kOwnSession = 3;

    struct Process
    {
        std::uint32_t id;
        std::u16string exeFile;
        std::optional<std::uint32_t> session; // none: the session cannot be read
        std::uint32_t user = kOwnUser;
        bool opens = true;      // OpenProcess succeeds
        bool tokenOpens = true; // OpenProcessToken succeeds
    };

    // Stores a value under a key of a hive: "HKLM" or "HKCU" + user id ("HKCU1000").
    void setValue(const std::string &hive, const std::u16string &key, const std::u16string &name,
                  std::uint32_t type, std::vector<std::uint8_t> data);
    // The same for a REG_SZ holding text and its final NUL.
    void setString(const std::string &hive, const std::u16string &key, const std::u16string &name,
                   const std::u16string &text, std::uint32_t type = 1);

    // What the machine answers.
    std::optional<std::u16string> executable; // none: the path cannot be obtained
    std::set<std::u16string> files;
    std::vector<Process> processes;
    bool listFails = false;
    std::optional<std::uint32_t> ownSession = kOwnSession;         // none: it cannot be read
    formats::Win32Error threadTokenError = formats::kErrorNoToken; // success: impersonating
    bool ownTokenOpens = true;
    bool tokenUserFails = false;
    formats::Win32Error impersonateError = formats::kErrorSuccess;
    int currentUserOpenFailures = 0; // so many current-user opens fail first
    // The "Support/JUXPDFStandalone" entry of every oem.ini: none means no entry.
    std::optional<std::u16string> pdfStandalone;
    bool profileReadThrows = false; // the next profile read throws std::bad_alloc

    // What happened, in order: "exe", "exists PATH", "open HIVE KEY ACCESS", "query NAME",
    // "close HIVE", "current user ACCESS as HIVE", "thread token", "session PID", "list",
    // "open process PID", "process token PID", "own token", "token user USER",
    // "impersonate USER", "revert", "close token USER", "close process PID", "profile PATH KEY".
    std::vector<std::string> events;
    // The events that begin with one of the prefixes, in order.
    std::vector<std::string> eventsStartingWith(const std::vector<std::string> &prefixes) const;
    // Descriptions of the handles and keys still open (the kept registry root among them).
    std::vector<std::string> openObjects() const;

    std::u16string wholeExecutablePath(std::size_t capacity) override;
    bool fileExists(const std::u16string &path) override;
    std::u16string readProfileString(const std::u16string &section, const std::u16string &key,
                                     std::size_t capacity, const std::u16string &path) override;
    std::u16string systemWow64Directory(std::size_t capacity, std::uint32_t &error) override;
    std::u16string systemDirectory(std::size_t capacity) override;
    platform::LibraryHandle loadLibrary(const std::u16string &path) override;

    formats::Win32Error openRegistryKey(platform::RegistryHandle root, const std::u16string &subKey,
                                        std::uint32_t access, platform::RegistryKey &key) override;
    formats::Win32Error queryRegistryValue(platform::RegistryHandle key,
                                           const std::u16string &valueName, void *data,
                                           std::uint32_t &size, std::uint32_t &type) override;
    formats::Win32Error closeRegistryKey(platform::RegistryHandle key) override;
    formats::Win32Error openCurrentUserRegistry(std::uint32_t access,
                                                platform::RegistryKey &key) override;
    formats::Win32Error openThreadToken(std::uint32_t access, bool openAsSelf,
                                        platform::UniqueHandle &token) override;
    formats::Win32Error openCurrentProcessToken(std::uint32_t access,
                                                platform::UniqueHandle &token) override;
    formats::Win32Error openProcessToken(platform::Handle process, std::uint32_t access,
                                         platform::UniqueHandle &token) override;
    formats::Win32Error tokenUser(platform::Handle token, platform::Sid &user) override;
    bool equalSids(const platform::Sid &a, const platform::Sid &b) override;
    formats::Win32Error impersonateLoggedOnUser(platform::Handle token) override;
    formats::Win32Error revertToSelf() override;
    std::uint32_t currentProcessId() override;
    formats::Win32Error processSessionId(std::uint32_t processId,
                                         std::uint32_t &sessionId) override;
    formats::Win32Error listProcesses(std::vector<platform::ProcessEntry> &list) override;
    formats::Win32Error openProcess(std::uint32_t processId, std::uint32_t access,
                                    bool inheritHandle, platform::UniqueHandle &process) override;
    formats::Win32Error closeHandle(platform::Handle handle) override;

private:
    struct Value
    {
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    };
    // An open handle: a process (its id) or a token (its user).
    struct Object
    {
        bool token;
        std::uint32_t id;
    };
    struct OpenKey
    {
        std::string hive;
        std::u16string path; // below the hive's root, lower case
    };

    const Process *findProcess(std::uint32_t id) const;
    platform::Handle addObject(bool token, std::uint32_t id);
    platform::RegistryHandle addKey(const std::string &hive, const std::u16string &path);
    const OpenKey *findKey(platform::RegistryHandle key) const;

    std::map<std::string, std::map<std::u16string, std::map<std::u16string, Value>>> m_hives;
    std::optional<std::uint32_t> m_impersonated;
    std::map<std::uintptr_t, Object> m_objects;
    std::map<std::uintptr_t, OpenKey> m_keys;
    std::uintptr_t m_nextHandle = 0x100;
};

} // namespace testsupport
