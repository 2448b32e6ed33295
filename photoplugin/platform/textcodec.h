#pragma once

#include <string>

namespace platform::native {

// Converts UTF-16 to UTF-8 as WideCharToMultiByte with code page 65001 and no flags does over
// the text with its terminating zero, asked first for the length: a lone surrogate becomes
// U+FFFD; the result ends before the first zero; empty when the conversion fails.
// Linux: utf16ToUtf8 (utf.h), which follows the same rules.
std::string toUtf8(const std::u16string &text);

// Converts UTF-8 to UTF-16 as MultiByteToWideChar with code page 65001 and no flags does, in
// the same two steps: malformed input becomes U+FFFD (the rules of utf8ToUtf16 in utf.h); the
// result ends before the first zero; empty when the conversion fails.
// Linux: utf8ToUtf16.
std::u16string fromUtf8(const std::string &text);

} // namespace platform::native
