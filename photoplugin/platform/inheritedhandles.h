#pragma once

#include <optional>
#include <vector>

namespace platform::native {

// The descriptors the running program holds open beyond standard input, output and error, read
// before it opens any of its own, so those it inherited. Linux: every open descriptor above 2.
// Windows keeps no list of the handles a process inherited: nothing.
std::optional<std::vector<int>> inheritedDescriptors();

} // namespace platform::native
