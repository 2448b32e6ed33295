#pragma once

#include <string>

namespace loader {

// Prints to standard error, in one line, when the meta-type library that the module at
// modulePath loads from beside itself (on Windows its own folder, on Linux its system directory)
// is missing: the module then loads and hands requests off, but its runner and the properties of
// the skin options are missing, which a host would otherwise not hear of. Returns true when the
// library is there.
bool checkCompanionLibrary(const std::string &modulePath);

} // namespace loader
