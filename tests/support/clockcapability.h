#pragma once

#if defined(_WIN32)

namespace testsupport {

// A Windows program cannot see or drop a Linux capability from inside wine (wine opens files in
// its server process, so even Linux's status file of "self" is the server's). Its tests run
// through tests/support/without-clock.sh (photoplugin_add_test's NO_CLOCK), which drops
// CAP_SYS_TIME and checks that it is gone before wine starts.
inline bool dropClockCapability()
{
    return true;
}

} // namespace testsupport

#else

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// Whether the calling thread has CAP_SYS_TIME in its permitted or its effective set; true when
// that cannot be read, so a caller that needs it gone stops.
inline bool holdsClockCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return true;
    const unsigned word = CAP_SYS_TIME / 32;
    const __u32 bit = 1u << (CAP_SYS_TIME % 32);
    return (data[word].permitted & bit) || (data[word].effective & bit);
}

// Removes CAP_SYS_TIME from the calling thread's permitted, effective and inheritable sets, so
// nothing in this process can set the machine's clock any more. True when it is gone.
inline bool dropClockCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    const unsigned word = CAP_SYS_TIME / 32;
    const __u32 bit = 1u << (CAP_SYS_TIME % 32);
    data[word].permitted &= ~bit;
    data[word].effective &= ~bit;
    data[word].inheritable &= ~bit;
    syscall(SYS_capset, &header, data);
    return !holdsClockCapability();
}

} // namespace testsupport

#endif
