#pragma once

#include <string_view>

// The module-wide key of the protected configuration entries: the build's 32 key bytes once
// buildConfigCipherKey has run, empty before that and after releaseConfigCipherKey. Only read
// after module load, so any thread may use it then.
std::string_view configCipherKey();

// Unmasks the build's key into configCipherKey. The module does this in a static initialiser;
// tools and tests that need the key call it themselves.
void buildConfigCipherKey();

// Overwrites the key with zeros and leaves configCipherKey empty.
void releaseConfigCipherKey();
