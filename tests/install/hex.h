/*
 * Turns hexadecimal text into bytes, and bytes one for one into a string.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Bytes from hexadecimal digits, two per byte.
inline std::vector<std::uint8_t> fromHex(std::string_view hex)
{
    // Setting bit 0x20 lowers a letter's case, so 'F' and 'f' both give 15.
    auto digit = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::vector<std::uint8_t> bytes;
    // An unpaired last digit is dropped: "4a5" gives only 0x4A.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(std::uint8_t(digit(hex[i]) << 4 | digit(hex[i + 1])));
    return bytes;
}

inline std::string bytesText(const std::vector<std::uint8_t> &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}
