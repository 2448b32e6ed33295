#pragma once

#include <cstddef>
#include <cstdint>

// Writes count bytes as standard Base64 text ("A"-"Z", "a"-"z", "0"-"9", "+", "/", with "="
// padding) into output, without a terminating zero, and returns the text length, 4 * count / 3
// rounded up; with no output it only returns that length. 0 when bytes is null or count is 0.
std::size_t base64Encode(const std::uint8_t *bytes, char *output, std::size_t count);

// Decodes length characters of standard Base64 text into output, which must hold at least
// 3 * length / 4 bytes, and returns the decoded byte count. Fails with 0 when text is null, the
// length is 0 or not a multiple of 4, more than two "=" end the text, or a character is outside
// the alphabet; an "=" anywhere counts as the digit 0. Output may be partly written on failure.
std::size_t base64Decode(const char *text, std::uint8_t *output, std::size_t length);
