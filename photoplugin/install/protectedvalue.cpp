#include "install/protectedvalue.h"

#include "install/base64.h"
#include "install/configcipherkey.h"
#include "install/kaescipher.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t KeySize = 32;
constexpr std::size_t BlockSize = 16;

void setKey(KAesCipher &cipher, std::string_view key)
{
    if (key.size() >= KeySize)
        cipher.setKey(reinterpret_cast<const std::uint8_t *>(key.data()), KeySize);
}

// A map of every byte value, identity but for three characters.
struct CharacterMap
{
    char to[256];
};

constexpr CharacterMap exchange(const char *from, const char *to)
{
    CharacterMap map{};
    for (int c = 0; c < 256; ++c)
        map.to[c] = char(c);
    for (int i = 0; i < 3; ++i)
        map.to[static_cast<unsigned char>(from[i])] = to[i];
    return map;
}

// The protected form writes "+", "/" and "=" as "_", "-" and ".".
constexpr CharacterMap ToProtected = exchange("+/=", "_-.");
constexpr CharacterMap ToStandard = exchange("_-.", "+/=");

char toProtected(char c)
{
    return ToProtected.to[static_cast<unsigned char>(c)];
}

char toStandard(char c)
{
    return ToStandard.to[static_cast<unsigned char>(c)];
}

} // namespace

std::string encodeProtectedValue(std::string_view plain)
{
    return encodeProtectedValue(plain, configCipherKey());
}

std::string encodeProtectedValue(std::string_view plain, std::string_view key)
{
    KAesCipher cipher;
    setKey(cipher, key);
    const auto *input = reinterpret_cast<const std::uint8_t *>(plain.data());
    const std::size_t padded = cipher.encryptPadded(input, nullptr, plain.size());
    if (padded == 0)
        return {};
    std::vector<std::uint8_t> encrypted(padded);
    if (cipher.encryptPadded(input, encrypted.data(), plain.size()) == 0)
        return {};

    std::string text(base64Encode(encrypted.data(), nullptr, padded), '\0');
    base64Encode(encrypted.data(), text.data(), padded);
    std::transform(text.begin(), text.end(), text.begin(), toProtected);
    return text;
}

std::string decodeProtectedValue(std::string_view protectedForm)
{
    return decodeProtectedValue(protectedForm, configCipherKey());
}

std::string decodeProtectedValue(std::string_view protectedForm, std::string_view key)
{
    KAesCipher cipher;
    setKey(cipher, key);
    const std::string_view form = protectedForm.substr(0, protectedForm.find('\0'));
    if (form.empty())
        return {};
    std::string text(form.size(), '\0');
    std::transform(form.begin(), form.end(), text.begin(), toStandard);

    // One buffer for the decoded and then, decrypted in place, the plain bytes; the text is
    // longer than what it decodes to.
    std::vector<std::uint8_t> plain(text.size());
    const std::size_t length = base64Decode(text.data(), plain.data(), text.size());
    if (length == 0 || length % BlockSize != 0)
        return {};
    if (!cipher.cryptBlocks(KAesCipher::Decrypt, plain.data(), plain.data(), length))
        return {};

    // The last byte tells how many bytes to drop. As many as the data holds leaves nothing;
    // more than that cannot come from padding, and is refused so that nothing before the data
    // is taken.
    const std::size_t drop = plain[length - 1];
    if (drop >= length)
        return {};
    // The value ends early at a zero byte.
    const auto *begin = reinterpret_cast<const char *>(plain.data());
    const std::size_t end = length - drop;
    return std::string(begin, std::find(begin, begin + end, '\0'));
}
