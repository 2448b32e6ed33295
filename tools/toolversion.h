#pragma once

// What the tools answer to --version: the package version and which key of the protected
// configuration entries the build carries. PHOTOPLUGIN_VERSION and PHOTOPLUGIN_DEVELOPMENT_KEY
// come from the build (tools/CMakeLists.txt).
#include <cstdio>

namespace tool {

inline void printVersion(const char *program)
{
    std::printf("%s %s\nconfiguration key: %s\n", program, PHOTOPLUGIN_VERSION,
                PHOTOPLUGIN_DEVELOPMENT_KEY
                    ? "the development key (protected entries of the suite's configuration "
                      "files do not decode)"
                    : "the key set for this build");
}

} // namespace tool
