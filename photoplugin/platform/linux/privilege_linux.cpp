/*
 * Switches a named privilege by reading the calling thread's capability sets, changing one
 * effective bit and writing all sets back. The permitted set goes back as read, so a capability
 * lowered here can be raised again later. A name without a capability gives false before anything
 * is written.
 */
#include "platform/privilege.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::native {

namespace {

bool equalsIgnoringAsciiCase(const std::u16string &a, const char *b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char16_t x = a[i];
        char16_t y = static_cast<unsigned char>(b[i]);
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y - u'A' + u'a');
        if (x != y)
            return false;
    }
    // Both must end together: a name that is only a prefix of the other does not match.
    return i == a.size() && !b[i];
}

// The privileges that have a Linux capability.
bool lookupCapability(const std::u16string &name, int &capability)
{
    if (equalsIgnoringAsciiCase(name, "SeSystemtimePrivilege")) {
        capability = CAP_SYS_TIME;
        return true;
    }
    return false;
}

} // namespace

bool setProcessPrivilege(const std::u16string &name, bool enable)
{
    // The "token" is the calling thread's capability sets.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    // Version 3 spreads 64 capability bits over two 32-bit elements, so the kernel fills an array,
    // not a single struct.
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    int capability = 0;
    if (!lookupCapability(name, capability))
        return false;
    // CAP_SYS_TIME is 25, which gives word 0 and bit 25.
    const unsigned word = static_cast<unsigned>(capability) / 32;
    const __u32 bit = 1u << (static_cast<unsigned>(capability) % 32);
    if (enable) {
        if (!(data[word].permitted & bit))
            return true; // not held: nothing to raise, as Windows reports it
        data[word].effective |= bit;
    } else {
        data[word].effective &= ~bit;
    }
    return syscall(SYS_capset, &header, data) == 0;
}

} // namespace platform::native
