#pragma once

#include <string>
#include <string_view>

// Protected values of the product configuration files: AES-256 in ECB mode with PKCS#7
// padding, written as Base64 in which "+", "/" and "=" appear as "_", "-" and ".". Texts are
// narrow: bytes, UTF-8 where they are text. Each call works on its own cipher context, so calls
// may run on several threads at once.

// Gives the protected form of plain under configCipherKey; empty for empty plain text.
std::string encodeProtectedValue(std::string_view plain);

// Gives the protected form of plain under the first 32 bytes of key; empty for empty plain text
// or a key shorter than 32 bytes.
std::string encodeProtectedValue(std::string_view plain, std::string_view key);

// Gives the plain text of a protected form under configCipherKey; empty whenever the form does
// not decode.
std::string decodeProtectedValue(std::string_view protectedForm);

// Gives the plain text of a protected form under the first 32 bytes of key. The form ends at
// its first zero byte and may use the standard Base64 characters too. Empty when it does not
// decode: a length that is not a multiple of 4, more than two padding characters at the end, a
// character outside the alphabet, decoded data that is not whole blocks, or a last decrypted
// byte not below the decoded length. Otherwise that last byte says how many bytes to drop from
// the end, and the text stops early at a zero byte.
std::string decodeProtectedValue(std::string_view protectedForm, std::string_view key);
