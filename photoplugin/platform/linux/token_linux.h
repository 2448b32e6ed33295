#pragma once

// What the Linux token backend tells the registry backend. Private to the Linux backends.

#include <sys/types.h>

namespace platform::native {

// The user whose HKEY_CURRENT_USER the calling thread opens: the one it impersonates, else the
// process's effective user.
uid_t registryUserOfThread();

} // namespace platform::native
