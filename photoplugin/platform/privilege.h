#pragma once

#include <string>

namespace platform::native {

// Enables or disables a named privilege of the process. Windows: OpenProcessToken with
// TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, LookupPrivilegeValueW, AdjustTokenPrivileges, the token
// closed on every path. Linux: "SeSystemtimePrivilege" (compared without regard to case) is the
// capability CAP_SYS_TIME of the calling thread: enabling raises it in the effective set when
// it is permitted, disabling lowers it; any other name fails as the lookup fails. As on Windows,
// asking for a privilege the process does not hold still succeeds and changes nothing.
// Returns false when the token could not be opened, the name not looked up or the token not
// adjusted.
bool setProcessPrivilege(const std::u16string &name, bool enable);

} // namespace platform::native
