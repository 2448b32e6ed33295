#include "install/configcipherkey.h"

#include "install/configkeymask.h"
#include "install/securewipe.h"

#include <cstddef>

namespace {

constexpr std::size_t KeySize = sizeof configKeyMask.stored;

// Constant-initialised, so it is ready whichever static initialiser runs first.
struct KeyStore
{
    char bytes[KeySize];
    bool built;
};
KeyStore s_key = {};

} // namespace

std::string_view configCipherKey()
{
    return s_key.built ? std::string_view(s_key.bytes, KeySize) : std::string_view();
}

void buildConfigCipherKey()
{
    // Read through volatile so the compiler cannot unmask at build time and leave the key in
    // the clear in the program's code or data.
    const volatile ConfigKeyMask &mask = configKeyMask;
    for (std::size_t i = 0; i < KeySize; ++i)
        s_key.bytes[i] = char(mask.stored[i] ^ static_cast<unsigned char>(mask.start + i));
    s_key.built = true;
}

void releaseConfigCipherKey()
{
    secureWipe(s_key.bytes, KeySize);
    s_key.built = false;
}
