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

// The protected form writes "+", "/" and "=" as "_", "-" and ".".
char toProtected(char c)
{
    switch (c) {
    case '+':
        return '_';
    case '/':
        return '-';
    case '=':
        return '.';
    default:
        return c;
    }
}

char toStandard(char c)
{
    switch (c) {
    case '_':
        return '+';
    case '-':
        return '/';
    case '.':
        return '=';
    default:
        return c;
    }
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

    std::vector<std::uint8_t> decoded(text.size());
    const std::size_t length = base64Decode(text.data(), decoded.data(), text.size());
    if (length == 0 || length % BlockSize != 0)
        return {};

    // One byte more than the data, zero, so the plain bytes are always followed by a zero.
    std::vector<std::uint8_t> plain(length + 1);
    if (!cipher.cryptBlocks(KAesCipher::Decrypt, decoded.data(), plain.data(), length))
        return {};

    // The last byte tells how many bytes to drop. As many as the data holds leaves nothing;
    // more than that cannot come from padding, and is refused so that nothing before the data
    // is taken.
    const std::size_t drop = plain[length - 1];
    if (drop >= length)
        return {};
    const auto *begin = reinterpret_cast<const char *>(plain.data());
    const std::size_t end = length - drop;
    return std::string(begin, std::find(begin, begin + end, '\0'));
}
