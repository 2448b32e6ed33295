#include "platform/processend.h"

#include <cstdlib>

namespace platform::native {

// The C library's exit is the same call on both systems, so there is no backend of its own.
void endProcess(int status)
{
    std::exit(status);
}

} // namespace platform::native
