/*
 * Enables or disables one named privilege in the process's own token: opens the token, looks up
 * the name's LUID, then adjusts.
 */
#include "platform/privilege.h"

#include "platform/win/support_win.h"

#include <windows.h>

namespace platform::native {

bool setProcessPrivilege(const std::u16string &name, bool enable)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
        return false;
    bool ok = false;
    LUID luid{};
    if (LookupPrivilegeValueW(nullptr, wide(name), &luid)) {
        TOKEN_PRIVILEGES privileges{};
        privileges.PrivilegeCount = 1;
        privileges.Privileges[0].Luid = luid;
        // Zero attributes disable the privilege but leave it in the token, so it can be enabled
        // again later.
        privileges.Privileges[0].Attributes = enable ? SE_PRIVILEGE_ENABLED : 0;
        ok = AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) != 0;
    }
    CloseHandle(token);
    return ok;
}

} // namespace platform::native
