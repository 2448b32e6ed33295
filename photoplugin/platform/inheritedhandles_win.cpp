/*
 * Answers nullopt, meaning no list, which differs from an empty one.
 */
#include "platform/inheritedhandles.h"

namespace platform::native {

std::optional<std::vector<int>> inheritedDescriptors()
{
    return std::nullopt;
}

} // namespace platform::native
