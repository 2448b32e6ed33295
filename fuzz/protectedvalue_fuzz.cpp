// Feeds arbitrary bytes to the protected-value decoder: it must stay inside its data (the
// sanitizers watch), and whatever it accepts must survive a round trip through the encoder.
#include "install/protectedvalue.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The key of the seed corpus: bytes 00 to 1f. The seeds are the protected forms of "value 183",
// "0123456789abcdef", "Größe" and of a block of padding alone (AES-256-ECB with PKCS#7 padding
// under this key), the first in the standard and in mixed characters, and a few malformed
// forms.
std::string fuzzKey()
{
    std::string key(32, '\0');
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = char(i);
    return key;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const std::string key = fuzzKey();
    const std::string_view input(reinterpret_cast<const char *>(data), size);

    const std::string plain = decodeProtectedValue(input, key);
    if (!plain.empty()) {
        // A value is always shorter than its form, and has no zero byte.
        if (plain.size() >= size || plain.find('\0') != std::string::npos)
            std::abort();
        if (decodeProtectedValue(encodeProtectedValue(plain, key), key) != plain)
            std::abort();
    }

    // The input as a plain value comes back up to its first zero byte.
    const std::string form = encodeProtectedValue(input, key);
    if (decodeProtectedValue(form, key) != input.substr(0, input.find('\0')))
        std::abort();
    return 0;
}
