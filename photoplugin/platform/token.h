#pragma once

#include "platform/handle.h"

#include <cstdint>
#include <vector>

namespace platform {

// A user's security identifier in its binary form (the bytes of a SID). Linux: a user id u is
// the SID S-1-22-1-u.
using Sid = std::vector<std::uint8_t>;

// Access rights of a token open.
constexpr std::uint32_t kTokenAssignPrimary = 0x0001;
constexpr std::uint32_t kTokenDuplicate = 0x0002;
constexpr std::uint32_t kTokenImpersonate = 0x0004;
constexpr std::uint32_t kTokenQuery = 0x0008;
constexpr std::uint32_t kTokenRead = 0x20008;

namespace native {

// Opens the calling thread's own (impersonation) token (OpenThreadToken on the current thread).
// Sets token only on success; returns kErrorNoToken when the thread impersonates nobody.
// Linux: the token of the user the thread impersonates.
formats::Win32Error openThreadToken(std::uint32_t access, bool openAsSelf, Handle &token);

// Opens the process's own token (OpenProcessToken on the current process). Sets token only on
// success. Linux: a token for the process's effective user.
formats::Win32Error openCurrentProcessToken(std::uint32_t access, Handle &token);

// Opens the token of a process opened with openProcess (OpenProcessToken). Sets token only on
// success. Linux: a token for that process's effective user, read when the token is opened;
// kErrorAccessDenied when the process has ended.
formats::Win32Error openProcessToken(Handle process, std::uint32_t access, Handle &token);

// Reads the user of a token (GetTokenInformation with TokenUser) and checks its SID
// (IsValidSid). Sets user only on success; kErrorInvalidSid when the SID is missing or invalid.
formats::Win32Error tokenUser(Handle token, Sid &user);

// True when both SIDs are valid and name the same user (EqualSid). Linux: the same user id.
bool equalSids(const Sid &a, const Sid &b);

// Makes the calling thread, and only it, impersonate the user of token
// (ImpersonateLoggedOnUser); kErrorInvalidHandle for a handle that is not an open token.
// Linux: changes only whose HKEY_CURRENT_USER openCurrentUserRegistry opens and which token
// openThreadToken gives, never the thread's credentials.
formats::Win32Error impersonateLoggedOnUser(Handle token);

// Ends the calling thread's impersonation (RevertToSelf); succeeds also when there is none.
formats::Win32Error revertToSelf();

} // namespace native

} // namespace platform
