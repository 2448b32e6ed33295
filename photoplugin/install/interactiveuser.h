#pragma once

#include "platform/handle.h"
#include "platform/registry.h"

// The interactive user's HKEY_CURRENT_USER, opened for reading while the calling thread
// impersonates the user of this session's shell (see KInteractiveUserImpersonation); null when
// the open fails. The first key opened is kept, never closed, and returned by every later call;
// after a failure the next call tries again, impersonation included.
platform::RegistryHandle interactiveUserRegistryRoot();

// Makes the calling thread impersonate the user of this session's shell ("explorer.exe") when
// it impersonates nobody yet and the process runs as another user. It does not revert on
// destruction: its user calls RevertToSelf when m_impersonating is true.
class KInteractiveUserImpersonation
{
public:
    // Impersonates as described above; every handle it opens is closed again before it returns.
    KInteractiveUserImpersonation();

    // True once the constructor has called ImpersonateLoggedOnUser, whatever that reported.
    bool m_impersonating;
};

// An access token of the first "explorer.exe" (by name, without regard to letter case, in
// snapshot order) that runs in the calling process's session and whose token opens; the caller
// closes it. kInvalidHandle when the session is unknown, the processes cannot be listed or no
// such shell gives a token.
platform::Handle findInteractiveUserToken();
