/*
 * Converts bytes to padded Base64 text and back, three bytes against four characters at a time.
 * Encoding indexes the alphabet with 6-bit digits; decoding uses the reverse table, built from
 * that alphabet at compile time. Neither function keeps state between calls, and both report
 * failure as 0.
 */
#include "install/base64.h"

#include <array>

namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::uint8_t Invalid = 0xff;

// The digit value of each character; "=" is 0, characters outside the alphabet are Invalid.
constexpr std::array<std::uint8_t, 256> makeDigits()
{
    std::array<std::uint8_t, 256> digits{};
    for (auto &digit : digits)
        digit = Invalid;
    // Stops at 64 so that the literal's closing NUL gets no digit and stays Invalid.
    for (std::uint8_t value = 0; value < 64; ++value)
        digits[static_cast<unsigned char>(Alphabet[value])] = value;
    digits['='] = 0;
    return digits;
}

constexpr std::array<std::uint8_t, 256> Digits = makeDigits();

} // namespace

std::size_t base64Encode(const std::uint8_t *bytes, char *output, std::size_t count)
{
    if (!bytes || count == 0)
        return 0;
    const std::size_t length = (count + 2) / 3 * 4;
    if (!output)
        return length;
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        const std::uint32_t group =
            std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        *output++ = Alphabet[group >> 18];
        *output++ = Alphabet[group >> 12 & 63];
        *output++ = Alphabet[group >> 6 & 63];
        *output++ = Alphabet[group & 63];
    }
    // One or two bytes remain, and the absent ones count as zero bits. The single byte 0x4D gives
    // the digits 19 and 16, hence "TQ==".
    if (i < count) {
        const bool pair = i + 1 < count;
        const std::uint32_t group =
            std::uint32_t(bytes[i]) << 16 | (pair ? std::uint32_t(bytes[i + 1]) << 8 : 0u);
        *output++ = Alphabet[group >> 18];
        *output++ = Alphabet[group >> 12 & 63];
        *output++ = pair ? Alphabet[group >> 6 & 63] : '=';
        *output++ = '=';
    }
    return length;
}

std::size_t base64Decode(const char *text, std::uint8_t *output, std::size_t length)
{
    if (!text || length == 0 || length % 4 != 0)
        return 0;
    std::size_t padding = 0;
    while (padding < length && text[length - 1 - padding] == '=')
        ++padding;
    if (padding > 2)
        return 0;

    for (std::size_t i = 0; i < length; i += 4) {
        const std::uint8_t a = Digits[static_cast<unsigned char>(text[i])];
        const std::uint8_t b = Digits[static_cast<unsigned char>(text[i + 1])];
        const std::uint8_t c = Digits[static_cast<unsigned char>(text[i + 2])];
        const std::uint8_t d = Digits[static_cast<unsigned char>(text[i + 3])];
        // Valid digits stay below 64, so their OR reaches 0xff only when one of them is Invalid.
        if ((a | b | c | d) == Invalid)
            return 0;
        *output++ = std::uint8_t(a << 2 | b >> 4);
        *output++ = std::uint8_t(b << 4 | c >> 2);
        *output++ = std::uint8_t(c << 6 | d);
    }
    // Every group wrote three bytes, padded or not; the count leaves out the surplus: "TQ=="
    // writes 3 bytes and returns 1.
    return length / 4 * 3 - padding;
}
