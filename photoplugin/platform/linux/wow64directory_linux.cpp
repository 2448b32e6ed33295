/*
 * Reports the directory as unsupported: error is set and the path is empty, whatever the capacity.
 */
#include "platform/wow64directory.h"

namespace platform::native {

std::u16string systemWow64Directory(std::size_t, std::uint32_t &error)
{
    error = formats::kErrorCallNotImplemented;
    return {};
}

} // namespace platform::native
