#include "install/interactiveuser.h"

#include "platform/calls.h"
#include "platform/processtable.h"
#include "platform/token.h"

#include <cstdint>
#include <vector>

namespace {

using namespace platform;

// The interactive user's HKEY_CURRENT_USER, once opened; it stays open for the process's life.
RegistryHandle s_interactiveUserRoot = kNullRegistryHandle;

// Compares as _wcsicmp does in the C locale: ASCII letters without regard to case, every other
// code unit only with itself.
bool equalsIgnoringAsciiCase(const std::u16string &text, const std::u16string &other)
{
    const auto fold = [](char16_t c) {
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    if (text.size() != other.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (fold(text[i]) != fold(other[i]))
            return false;
    return true;
}

// True when both tokens name the same user; false also when either user cannot be read.
bool sameUser(Handle shellToken, Handle ownToken)
{
    Calls &calls = platform::calls();
    Sid shellUser;
    Sid ownUser;
    return calls.tokenUser(shellToken, shellUser) == formats::kErrorSuccess &&
           calls.tokenUser(ownToken, ownUser) == formats::kErrorSuccess &&
           calls.equalSids(shellUser, ownUser);
}

} // namespace

RegistryHandle interactiveUserRegistryRoot()
{
    if (s_interactiveUserRoot != kNullRegistryHandle)
        return s_interactiveUserRoot;
    const KInteractiveUserImpersonation impersonation;
    // Reading is all the module does with it, so the key is opened for reading only.
    RegistryKey key;
    platform::calls().openCurrentUserRegistry(kKeyRead, key);
    s_interactiveUserRoot = key.release();
    if (impersonation.m_impersonating)
        platform::calls().revertToSelf();
    return s_interactiveUserRoot;
}

KInteractiveUserImpersonation::KInteractiveUserImpersonation() : m_impersonating(false)
{
    Calls &calls = platform::calls();
    UniqueHandle threadToken;
    // A thread that carries a token of its own already impersonates someone: leave it so.
    if (calls.openThreadToken(kTokenQuery, false, threadToken) != formats::kErrorNoToken)
        return;
    UniqueHandle shellToken(findInteractiveUserToken());
    if (!shellToken)
        return;
    UniqueHandle ownToken;
    if (calls.openCurrentProcessToken(kTokenRead, ownToken) != formats::kErrorSuccess)
        return;
    if (!sameUser(shellToken.get(), ownToken.get())) {
        calls.impersonateLoggedOnUser(shellToken.get());
        m_impersonating = true;
    }
    shellToken.reset();
    ownToken.reset();
}

Handle findInteractiveUserToken()
{
    Calls &calls = platform::calls();
    std::uint32_t ownSession = kNoSession;
    if (calls.processSessionId(calls.currentProcessId(), ownSession) != formats::kErrorSuccess ||
        ownSession == kNoSession)
        return kInvalidHandle;
    std::vector<ProcessEntry> processes;
    if (calls.listProcesses(processes) != formats::kErrorSuccess)
        return kInvalidHandle;
    std::vector<std::uint32_t> shells;
    for (const ProcessEntry &entry : processes)
        if (equalsIgnoringAsciiCase(entry.exeFile, u"explorer.exe"))
            shells.push_back(entry.processId);

    for (const std::uint32_t shell : shells) {
        std::uint32_t session = kNoSession;
        if (calls.processSessionId(shell, session) != formats::kErrorSuccess ||
            session != ownSession)
            continue;
        UniqueHandle process;
        if (calls.openProcess(shell, kProcessQueryInformation | kSynchronize, false, process) !=
            formats::kErrorSuccess)
            continue;
        UniqueHandle token;
        const formats::Win32Error error = calls.openProcessToken(
            process.get(), kTokenAssignPrimary | kTokenDuplicate | kTokenImpersonate | kTokenQuery,
            token);
        process.reset();
        if (error == formats::kErrorSuccess)
            return token.release();
    }
    return kInvalidHandle;
}
