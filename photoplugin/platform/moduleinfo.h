#pragma once

#include <cstddef>
#include <string>

namespace platform::native {

// Full path of the running process's executable file (not of this module), cut to capacity - 1
// code units as a buffer of capacity units would cut it; empty when it cannot be obtained. Linux
// reads it once, as Windows names the file the process was started from.
std::u16string executablePath(std::size_t capacity);

// Full path of the running process's executable file when it fits a buffer of capacity code
// units with its terminating zero; empty when it does not fit or cannot be obtained, so that a
// cut path never stands for a directory it does not name. Windows: GetModuleFileNameW, which
// answers the whole capacity when it cut the path.
std::u16string wholeExecutablePath(std::size_t capacity);

// The system directory; empty when it cannot be obtained or needs more than capacity - 1 code
// units (GetSystemDirectoryW leaves a buffer that is too small untouched).
// Windows: GetSystemDirectoryW. Linux: the value of PHOTOPLUGIN_SYSTEM_DIR when set and not
// empty, otherwise the directory "photoplugin" in the library directory of the tree (build or
// installed) that holds the binary containing this code.
std::u16string systemDirectory(std::size_t capacity);

// The folder of the libraries that the binary containing this code (the module, or a program
// built with its code) loads beside itself, without a trailing separator; empty when it cannot
// be found. Windows: the binary's own folder. Linux: the directory "photoplugin" in the library
// directory of the binary's tree, the system directory that PHOTOPLUGIN_SYSTEM_DIR does not
// change. Resolved once: the binary stays where it was loaded from.
std::u16string ownLibraryDirectory();

} // namespace platform::native
