/*
 * Opens access tokens, reads and compares the users they name, and switches the calling thread's
 * impersonation. A token from one of the open calls can go to tokenUser or impersonateLoggedOnUser
 * if it was opened with the access they need, and the caller closes it. Outputs are set only on
 * success; failures return the thread's last error or kErrorInvalidSid.
 */
#include "platform/token.h"

#include <windows.h>

#include <vector>

namespace platform::native {

namespace {

HANDLE toHandle(Handle handle)
{
    return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle));
}

Handle fromHandle(HANDLE handle)
{
    return static_cast<Handle>(reinterpret_cast<std::uintptr_t>(handle));
}

formats::Win32Error lastError()
{
    return static_cast<formats::Win32Error>(GetLastError());
}

} // namespace

formats::Win32Error openThreadToken(std::uint32_t access, bool openAsSelf, Handle &token)
{
    HANDLE opened = nullptr;
    // With openAsSelf the access check uses the process's identity instead of the impersonated
    // user's, who may lack the right to open the token.
    if (!OpenThreadToken(GetCurrentThread(), access, openAsSelf ? TRUE : FALSE, &opened))
        return lastError();
    token = fromHandle(opened);
    return formats::kErrorSuccess;
}

formats::Win32Error openCurrentProcessToken(std::uint32_t access, Handle &token)
{
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), access, &opened))
        return lastError();
    token = fromHandle(opened);
    return formats::kErrorSuccess;
}

formats::Win32Error openProcessToken(Handle process, std::uint32_t access, Handle &token)
{
    HANDLE opened = nullptr;
    if (!OpenProcessToken(toHandle(process), access, &opened))
        return lastError();
    token = fromHandle(opened);
    return formats::kErrorSuccess;
}

formats::Win32Error tokenUser(Handle token, Sid &user)
{
    DWORD size = 0;
    // Asks for the size only: with no buffer, ERROR_INSUFFICIENT_BUFFER is the expected answer,
    // not a failure.
    if (!GetTokenInformation(toHandle(token), TokenUser, nullptr, 0, &size) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return lastError();
    if (size < sizeof(TOKEN_USER))
        return formats::kErrorInvalidSid;
    // DWORD-aligned storage for the TOKEN_USER and the SID that follows it.
    std::vector<DWORD> buffer((size + sizeof(DWORD) - 1) / sizeof(DWORD));
    if (!GetTokenInformation(toHandle(token), TokenUser, buffer.data(), size, &size))
        return lastError();
    const PSID sid = reinterpret_cast<const TOKEN_USER *>(buffer.data())->User.Sid;
    if (!sid || !IsValidSid(sid))
        return formats::kErrorInvalidSid;
    const auto *bytes = static_cast<const std::uint8_t *>(sid);
    // The SID lies inside buffer, so its bytes are copied out before buffer goes.
    user.assign(bytes, bytes + GetLengthSid(sid));
    return formats::kErrorSuccess;
}

bool equalSids(const Sid &a, const Sid &b)
{
    PSID first = const_cast<std::uint8_t *>(a.data());
    PSID second = const_cast<std::uint8_t *>(b.data());
    // The empty checks come first, because an empty vector's data pointer may be null and must not
    // reach IsValidSid.
    return !a.empty() && !b.empty() && IsValidSid(first) && IsValidSid(second) &&
           EqualSid(first, second);
}

formats::Win32Error impersonateLoggedOnUser(Handle token)
{
    return ImpersonateLoggedOnUser(toHandle(token)) ? formats::kErrorSuccess : lastError();
}

formats::Win32Error revertToSelf()
{
    return RevertToSelf() ? formats::kErrorSuccess : lastError();
}

} // namespace platform::native
